#include "gui/bandactivityview.h"
#include "gui/bandactivitywindow.h"

#include "core/base/settingswriter.h"
#include "core/engine/engine.h"
#include "core/decode/slottiming.h"
#include <QComboBox>
#include "gui/monitorwindow.h"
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

BandActivityWindow::BandActivityWindow(Engine &engine, QWidget *parent) : QDialog(parent), engine(engine)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("TORV Farlisten Band Activity"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    channelList = new QComboBox(this);
    layout->addWidget(channelList);
    view = new BandActivityView(this);
    layout->addWidget(view, 1);

    auto *sliders = new QGridLayout;
    contrast = addSlider(sliders, QStringLiteral("Contrast"), 0, 100,
                         readSetting(contrastKey, WaterfallScale::defaultContrast).toInt());
    floor = addSlider(sliders, QStringLiteral("Floor"), -WaterfallScale::floorOffsetLimitDb,
                      WaterfallScale::floorOffsetLimitDb,
                      readSetting(floorKey, WaterfallScale::defaultFloorOffsetDb).toInt());
    layout->addLayout(sliders);
    for (QSlider *slider : {contrast, floor})
        connect(slider, &QSlider::valueChanged, this, [this] { applyScale(); });
    applyScale();
    addCloseButton(this, layout);

    fillChannelList();
    connect(&engine, &Engine::channelsChanged, this, &BandActivityWindow::fillChannelList);
    connect(channelList, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { watch(this->engine.channels().value(index)); });
    watch(engine.channels().value(0));

    connect(this, &QDialog::finished, this, [this] { saveSettings(); });
    if (!restoreGeometry(readSetting(geometryKey).toByteArray()))
        adjustSize();
}

BandActivityWindow::~BandActivityWindow()
{
    saveSettings();
}

void BandActivityWindow::setHighlight(const std::function<bool(const QString &)> &isHighlighted)
{
    highlighted = isHighlighted;
    rehighlight();
}

void BandActivityWindow::rehighlight()
{
    if (highlighted)
        view->rehighlight(highlighted);
}

// The channel list is shown only when there is more than one to choose.
void BandActivityWindow::fillChannelList()
{
    const QSignalBlocker blocker(channelList);
    channelList->clear();
    for (const ReceiverChannel *channel : engine.channels())
        channelList->addItem(channel->label());
    channelList->setVisible(channelList->count() > 1);
    const int index = engine.channels().indexOf(shown);
    channelList->setCurrentIndex(qMax(0, index));
    if (index < 0)
        watch(engine.channels().value(0));
}

void BandActivityWindow::watch(ReceiverChannel *channel)
{
    if (shown == channel)
        return;
    if (shown)
        disconnect(shown, nullptr, this, nullptr);
    shown = channel;
    // Another channel's waterfall starts empty: its lines are another band's.
    if (view->history().lineCount() > 0) {
        auto *fresh = new BandActivityView(this);
        static_cast<QBoxLayout *>(layout())->replaceWidget(view, fresh);
        delete view;
        view = fresh;
        applyScale();
    }
    if (!channel)
        return;
    // The audio is no decode: it is drawn as it comes.
    connect(channel, &ReceiverChannel::audioConverted, this, &BandActivityWindow::showAudio);
    connect(channel, &ReceiverChannel::slotDecoded, this, &BandActivityWindow::showDecodes, Qt::QueuedConnection);
}

void BandActivityWindow::applyScale()
{
    WaterfallScale scale;
    scale.spanDb = WaterfallScale::spanForContrast(contrast->value());
    scale.floorOffsetDb = floor->value();
    view->setScale(scale);
}

void BandActivityWindow::saveSettings()
{
    SettingsWriter *settings = engine.settings();
    settings->store(geometryKey, saveGeometry());
    settings->store(contrastKey, contrast->value());
    settings->store(floorKey, floor->value());
}

void BandActivityWindow::showAudio(const QVector<qint16> &samples, qint64 firstIndex)
{
    if (!shown)
        return;
    const SlotTiming &timing = shown->slotTiming();
    view->addAudio(samples, [&timing, firstIndex](int offset) { return timing.timeOfSample(firstIndex + offset); });
}

void BandActivityWindow::showDecodes(qint64 slotStartMs, const QList<Ft8Decode> &decodes)
{
    QList<WaterfallDecode> labels;
    for (const Ft8Decode &decode : decodes) {
        if (decode.valid)
            labels.append({decode.df, labelCall(decode), decode.line, decode.text,
                           highlighted && highlighted(decode.text)});
    }
    view->addDecodes(slotStartMs, labels);
}
