#include "gui/bandactivityview.h"
#include "gui/mainwindow.h"
#include "gui/monitorwindow.h"
#include "core/decode/capture.h"
#include "core/decode/decodelines.h"
#include "core/decode/sender.h"
#include "core/base/settingsstore.h"

#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

namespace {

const QString geometryKey = QStringLiteral("bandactivity/geometry");
const QString contrastKey = QStringLiteral("bandactivity/contrast");
const QString floorKey = QStringLiteral("bandactivity/floor");

QSlider *addSlider(QGridLayout *grid, const QString &name, int low, int high, int value)
{
    auto *slider = new QSlider(Qt::Horizontal);
    slider->setRange(low, high);
    slider->setValue(qBound(low, value, high));
    const int row = grid->rowCount();
    grid->addWidget(new QLabel(name), row, 0);
    grid->addWidget(slider, row, 1);
    return slider;
}

// The call a decode's label shows: its sender's, else the message's first
// word (free text, a hashed call).
QString labelCall(const Ft8Decode &decode)
{
    if (const std::optional<Sender> sender = senderOf(decode.message))
        return sender->call;
    return decode.message.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
}

} // namespace

void MainWindow::showBandActivity()
{
    if (bandActivityDialog) {
        bringToFront(bandActivityDialog);
        return;
    }
    bandActivityDialog = newMonitorWindow(this, QStringLiteral("TORV Farlisten Band Activity"));
    auto *layout = new QVBoxLayout(bandActivityDialog);
    layout->setContentsMargins(6, 6, 6, 6);
    bandActivityView = new BandActivityView(bandActivityDialog);
    layout->addWidget(bandActivityView, 1);

    auto *sliders = new QGridLayout;
    bandActivityContrast = addSlider(sliders, QStringLiteral("Contrast"), 0, 100,
                                     readSetting(contrastKey, WaterfallScale::defaultContrast).toInt());
    bandActivityFloor = addSlider(sliders, QStringLiteral("Floor"), -WaterfallScale::floorOffsetLimitDb,
                                  WaterfallScale::floorOffsetLimitDb,
                                  readSetting(floorKey, WaterfallScale::defaultFloorOffsetDb).toInt());
    layout->addLayout(sliders);
    for (QSlider *slider : {bandActivityContrast, bandActivityFloor})
        connect(slider, &QSlider::valueChanged, bandActivityView, [this] { applyBandActivityScale(); });
    applyBandActivityScale();
    addCloseButton(bandActivityDialog, layout);

    connect(bandActivityDialog, &QDialog::finished, this, [this] { saveBandActivitySettings(); });
    connect(bandActivityDialog, &QObject::destroyed, this, [this] {
        bandActivityDialog = nullptr;
        bandActivityView = nullptr;
        bandActivityContrast = nullptr;
        bandActivityFloor = nullptr;
    });

    if (!bandActivityDialog->restoreGeometry(readSetting(geometryKey).toByteArray()))
        bandActivityDialog->adjustSize();
    bandActivityDialog->show();
}

void MainWindow::applyBandActivityScale()
{
    if (!bandActivityView)
        return;
    WaterfallScale scale;
    scale.spanDb = WaterfallScale::spanForContrast(bandActivityContrast->value());
    scale.floorOffsetDb = bandActivityFloor->value();
    bandActivityView->setScale(scale);
}

void MainWindow::saveBandActivitySettings()
{
    if (!bandActivityDialog)
        return;
    QSettings store = openSettings();
    store.setValue(geometryKey, bandActivityDialog->saveGeometry());
    store.setValue(contrastKey, bandActivityContrast->value());
    store.setValue(floorKey, bandActivityFloor->value());
    tellSettingsSave(flushSettings(store));
}

void MainWindow::showBandActivityAudio(const QVector<qint16> &samples, qint64 firstIndex)
{
    if (bandActivityView)
        bandActivityView->addAudio(samples, [this, firstIndex](int offset) {
            return capture->slotTiming.timeOfSample(firstIndex + offset);
        });
}

void MainWindow::showBandActivityDecodes(qint64 slotStartMs, const QList<Ft8Decode> &decodes)
{
    if (!bandActivityView)
        return;
    QList<WaterfallDecode> labels;
    for (const Ft8Decode &decode : decodes) {
        if (decode.valid)
            labels.append({decode.df, labelCall(decode), decode.line, decode.text,
                           messageHasHighlightedCall(decode.text)});
    }
    bandActivityView->addDecodes(slotStartMs, labels);
}

void MainWindow::rehighlightBandActivity()
{
    if (bandActivityView)
        bandActivityView->rehighlight([this](const QString &text) { return messageHasHighlightedCall(text); });
}
