#pragma once

#include "gui/waterfallcolours.h"
#include "gui/waterfallhistory.h"
#include "gui/waterfallspectrum.h"

#include <QHash>
#include <QImage>
#include <QWidget>

// The Band Activity picture: a waterfall of the receiver's audio from 0 to
// 3000 Hz under a frequency scale, the newest line at the top, one pixel
// row per line. Slot boundaries are lines across with the slot's time at
// the left; each slot's decodes are written into its band at their DF.
class BandActivityView : public QWidget
{
public:
    // About three minutes of audio: twelve slots.
    static constexpr int keptLines = 1056;

    explicit BandActivityView(QWidget *parent = nullptr);

    // When a sample was taken (UTC ms), given where it lies counted from
    // the first of the samples added (negative for one added before).
    using SampleTimes = std::function<double(int offset)>;

    // Audio at 12000 samples/s in stream order; each line completed is
    // stamped with the time its middle sample was taken, so that it shows
    // in the slot the sample was cut into.
    void addAudio(const QVector<qint16> &samples, const SampleTimes &takenAtMs);
    void addDecodes(qint64 slotStartMs, const QList<WaterfallDecode> &decodes);
    void rehighlight(const std::function<bool(const QString &text)> &highlighted);
    // Colours every kept line again on the new scale.
    void setScale(const WaterfallScale &scale);

    const WaterfallHistory &history() const { return lines; }
    // Where the lines are drawn, below the frequency scale.
    QRect waterfallRect() const;
    double xForFrequency(double hz) const;
    int yForAge(LineAge age) const;
    // The decode line of the label under the point; empty where there is none.
    QString decodeLineAt(const QPoint &point) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct PlacedLabel
    {
        QRect box;
        const WaterfallDecode *decode;
    };
    QVector<PlacedLabel> placedLabels() const;
    QRect timeLabelBox(LineAge age) const;
    // The label drawn once and kept: text is the slowest thing to paint.
    const QImage &labelImage(const WaterfallDecode &decode) const;
    int scaleHeight() const;
    int pictureRow(LineAge age) const;
    void colourLine(LineAge age);
    void colourAllLines();

    void paintScale(QPainter &painter) const;
    QImage scaleImage() const;
    void paintLines(QPainter &painter) const;
    void paintSliceEdges(QPainter &painter) const;
    void paintSlotBoundaries(QPainter &painter) const;
    void paintLabels(QPainter &painter) const;

    WaterfallSpectrum spectrum;
    NoiseFloor noiseFloor;
    WaterfallHistory lines;
    WaterfallScale scale;
    // The lines at the width they are drawn, in the order they are drawn,
    // so a repaint copies them without scaling; the bins each column shows.
    QImage picture;
    QVector<QPair<int, int>> columnBins;
    mutable QHash<QString, QImage> labelImages;
    mutable QImage drawnScale;
};
