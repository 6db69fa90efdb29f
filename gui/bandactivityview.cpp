#include "gui/bandactivityview.h"

#include "gui/highlightrules.h"
#include "core/decode/slot.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

constexpr double topHz = 3000;
// The noise floor is read between the receiver's filter edges.
constexpr int floorLowBin = int(200 / WaterfallSpectrum::binHz);
constexpr int floorHighBin = int(2800 / WaterfallSpectrum::binHz);
constexpr int labelPadding = 2;
constexpr int maxCachedLabels = 1000;

const QColor sliceEdgeColour(255, 255, 255, 45);
const QColor boundaryColour(255, 255, 255, 150);
const QColor labelBackground(0, 0, 0, 150);
const QColor emptyBackground(12, 12, 24);

} // namespace

BandActivityView::BandActivityView(QWidget *parent)
    : QWidget(parent)
    , lines(keptLines, WaterfallSpectrum::binCount)
{
    scale.spanDb = WaterfallScale::spanForContrast(WaterfallScale::defaultContrast);
    scale.floorOffsetDb = WaterfallScale::defaultFloorOffsetDb;
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(400, 200);
}

void BandActivityView::addAudio(const QVector<qint16> &samples, const SampleTimes &takenAtMs)
{
    bool added = false;
    spectrum.take(samples, [this, &added, &takenAtMs](const float *levels, int middle) {
        const double floorDb = noiseFloor.add(levels + floorLowBin, floorHighBin - floorLowBin);
        lines.addLine(levels, floorDb, std::llround(takenAtMs(middle)));
        if (!picture.isNull())
            colourLine(0);
        added = true;
    });
    if (added)
        update();
}

void BandActivityView::addDecodes(qint64 slotStartMs, const QList<WaterfallDecode> &decodes)
{
    lines.addDecodes(slotStartMs, decodes);
    update();
}

void BandActivityView::rehighlight(const std::function<bool(const QString &)> &highlighted)
{
    lines.rehighlight(highlighted);
    update();
}

void BandActivityView::setScale(const WaterfallScale &newScale)
{
    scale = newScale;
    colourAllLines();
    update();
}

void BandActivityView::resizeEvent(QResizeEvent *)
{
    if (picture.width() == width())
        return;
    // Each column shows the strongest of the bins whose middles it covers,
    // so a narrow window loses no tone; one narrower than a bin shows the
    // bin at its middle.
    columnBins.resize(width());
    const auto binAt = [this](double x) {
        return qBound(0, qRound(x * topHz / width() / WaterfallSpectrum::binHz), WaterfallSpectrum::binCount - 1);
    };
    for (int x = 0; x < width(); ++x) {
        const int first = binAt(x);
        const int last = binAt(x + 1) - 1;
        columnBins[x] = last >= first ? qMakePair(first, last) : qMakePair(binAt(x + 0.5), binAt(x + 0.5));
    }
    picture = QImage(width(), keptLines, QImage::Format_RGB32);
    picture.fill(emptyBackground);
    colourAllLines();
}

// The picture's rows run from the newest line down, round the end of the
// picture, so it is drawn in at most two pieces.
int BandActivityView::pictureRow(LineAge age) const
{
    const qint64 newest = lines.linesAdded() - 1;
    return int((keptLines - 1 - newest % keptLines + age) % keptLines);
}

void BandActivityView::colourLine(LineAge age)
{
    const float *levels = lines.levels(age);
    const double floorDb = lines.noiseFloor(age);
    auto *row = reinterpret_cast<QRgb *>(picture.scanLine(pictureRow(age)));
    for (int x = 0; x < columnBins.size(); ++x) {
        const auto [first, last] = columnBins.at(x);
        row[x] = waterfallColour(scale.level(*std::max_element(levels + first, levels + last + 1), floorDb));
    }
}

void BandActivityView::colourAllLines()
{
    if (picture.isNull())
        return;
    for (LineAge age = 0; age < lines.lineCount(); ++age)
        colourLine(age);
}

int BandActivityView::scaleHeight() const
{
    return fontMetrics().height() + 9;
}

QRect BandActivityView::waterfallRect() const
{
    return QRect(0, scaleHeight(), width(), height() - scaleHeight());
}

double BandActivityView::xForFrequency(double hz) const
{
    return hz * width() / topHz;
}

int BandActivityView::yForAge(LineAge age) const
{
    return scaleHeight() + age;
}

QSize BandActivityView::sizeHint() const
{
    return QSize(960, scaleHeight() + 5 * Slot::lengthMs * Slot::sampleRate / 1000 / WaterfallSpectrum::lineSamples);
}

void BandActivityView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), emptyBackground);
    paintLines(painter);
    paintSliceEdges(painter);
    paintSlotBoundaries(painter);
    paintLabels(painter);
    paintScale(painter);
}

void BandActivityView::paintLines(QPainter &painter) const
{
    const QRect area = waterfallRect();
    const int shown = qMin(lines.lineCount(), area.height());
    if (shown == 0 || picture.isNull())
        return;
    const int first = pictureRow(0);
    const int firstPiece = qMin(shown, keptLines - first);
    painter.drawImage(QPoint(area.left(), area.top()), picture, QRect(0, first, picture.width(), firstPiece));
    if (shown > firstPiece)
        painter.drawImage(QPoint(area.left(), area.top() + firstPiece), picture,
                          QRect(0, 0, picture.width(), shown - firstPiece));
}

void BandActivityView::paintSliceEdges(QPainter &painter) const
{
    const QRect area = waterfallRect();
    painter.setPen(sliceEdgeColour);
    for (int slice = 0; slice < Slot::sliceCount; ++slice) {
        const SliceRange range = sliceRange(slice);
        for (const int hz : {range.low, range.high}) {
            if (hz <= 0 || hz >= topHz)
                continue;
            const int x = qRound(xForFrequency(hz));
            painter.drawLine(x, area.top(), x, area.bottom());
        }
    }
}

QRect BandActivityView::timeLabelBox(LineAge age) const
{
    const QFontMetrics metrics = fontMetrics();
    const int width = metrics.horizontalAdvance(QStringLiteral("00:00:00")) + 2 * labelPadding;
    const int height = metrics.height();
    return QRect(2, yForAge(age) - height, width, height);
}

void BandActivityView::paintSlotBoundaries(QPainter &painter) const
{
    const QRect area = waterfallRect();
    const int shown = qMin(lines.lineCount(), area.height());
    for (LineAge age = 0; age < shown; ++age) {
        if (!lines.startsSlot(age))
            continue;
        const int y = yForAge(age);
        painter.setPen(boundaryColour);
        painter.drawLine(area.left(), y, area.right(), y);
        const QRect box = timeLabelBox(age);
        painter.fillRect(box, labelBackground);
        painter.setPen(Qt::white);
        painter.drawText(box, Qt::AlignCenter, slotLabel(slotStartOf(lines.timeMs(age))));
    }
}

QVector<BandActivityView::PlacedLabel> BandActivityView::placedLabels() const
{
    QVector<PlacedLabel> placed;
    const QFontMetrics metrics = fontMetrics();
    const int height = metrics.height();
    for (auto slot = lines.decodes().cbegin(); slot != lines.decodes().cend(); ++slot) {
        LineAge newest = 0;
        LineAge oldest = 0;
        if (!lines.slotLines(slot.key(), &newest, &oldest) || yForAge(newest) > waterfallRect().bottom())
            continue;
        // Lanes from the slot's last line down, in the quiet end of the slot
        // after the transmissions; the bottom lane, by the slot's first
        // line, is left to the slot's time.
        QVector<QPair<int, int>> spans;
        for (const WaterfallDecode &decode : slot.value()) {
            const int left = qRound(xForFrequency(decode.df));
            spans.append({left, left + metrics.horizontalAdvance(decode.call) + 2 * labelPadding});
        }
        const QVector<int> lanes = labelLanes(spans, (oldest - newest + 1) / height - 1);
        for (int i = 0; i < spans.size(); ++i) {
            const int top = yForAge(newest) + 1 + lanes.at(i) * height;
            placed.append({QRect(spans.at(i).first, top, spans.at(i).second - spans.at(i).first, height),
                           &slot.value().at(i)});
        }
    }
    return placed;
}

const QImage &BandActivityView::labelImage(const WaterfallDecode &decode) const
{
    const QString key = (decode.highlighted ? QStringLiteral("1") : QStringLiteral("0")) + decode.call;
    auto cached = labelImages.constFind(key);
    if (cached != labelImages.constEnd())
        return *cached;
    // Calls come and go over days; the cache stays small.
    if (labelImages.size() >= maxCachedLabels)
        labelImages.clear();
    const QFontMetrics metrics = fontMetrics();
    QImage image(metrics.horizontalAdvance(decode.call) + 2 * labelPadding, metrics.height(),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(decode.highlighted ? highlightBackgroundColour() : labelBackground);
    QPainter painter(&image);
    painter.setFont(font());
    painter.setPen(decode.highlighted ? highlightTextColour() : QColor(Qt::white));
    painter.drawText(labelPadding, metrics.ascent(), decode.call);
    return *labelImages.insert(key, image);
}

void BandActivityView::paintLabels(QPainter &painter) const
{
    painter.save();
    painter.setClipRect(waterfallRect());
    for (const PlacedLabel &label : placedLabels())
        painter.drawImage(label.box.topLeft(), labelImage(*label.decode));
    painter.restore();
}

void BandActivityView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange) {
        labelImages.clear();
        drawnScale = QImage();
    }
    QWidget::changeEvent(event);
}

void BandActivityView::paintScale(QPainter &painter) const
{
    if (drawnScale.size() != QSize(width(), scaleHeight()))
        drawnScale = scaleImage();
    painter.drawImage(0, 0, drawnScale);
}

QImage BandActivityView::scaleImage() const
{
    const int height = scaleHeight();
    QImage image(width(), height, QImage::Format_RGB32);
    image.fill(palette().window().color());
    QPainter painter(&image);
    painter.setFont(font());
    painter.setPen(palette().windowText().color());
    const QFontMetrics metrics = fontMetrics();
    for (int hz = 0; hz <= topHz; hz += 100) {
        const int x = qMin(qRound(xForFrequency(hz)), width() - 1);
        const bool labelled = hz % 500 == 0;
        painter.drawLine(x, height - (labelled ? 7 : 3), x, height - 1);
        if (!labelled)
            continue;
        const QString text = QString::number(hz);
        const int textWidth = metrics.horizontalAdvance(text);
        const int left = qBound(0, x - textWidth / 2, width() - textWidth);
        painter.drawText(QRect(left, 1, textWidth, metrics.height()), Qt::AlignCenter, text);
    }
    return image;
}

QString BandActivityView::decodeLineAt(const QPoint &point) const
{
    if (!waterfallRect().contains(point))
        return QString();
    const QVector<PlacedLabel> placed = placedLabels();
    // The label drawn last lies on top.
    for (auto label = placed.crbegin(); label != placed.crend(); ++label) {
        if (label->box.contains(point))
            return label->decode->line;
    }
    return QString();
}

bool BandActivityView::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    auto *help = static_cast<QHelpEvent *>(event);
    const QString line = decodeLineAt(help->pos());
    if (line.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
    } else {
        QToolTip::showText(help->globalPos(), line, this);
    }
    return true;
}
