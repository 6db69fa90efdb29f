#pragma once

#include "core/decode/decodelines.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class BandActivityView;
class Engine;
class QComboBox;
class QSlider;
class ReceiverChannel;

// Band Activity: the waterfall of one channel, chosen in the window, with
// its decodes' calls where they were heard. Its size, place and sliders are
// kept for the next time it opens.
class BandActivityWindow : public QDialog
{
    Q_OBJECT

public:
    BandActivityWindow(Engine &engine, QWidget *parent = nullptr);
    ~BandActivityWindow() override;

    void setHighlight(const std::function<bool(const QString &)> &isHighlighted);
    // After the highlight list has changed.
    void rehighlight();
    BandActivityView *waterfall() const { return view; }

private:
    void fillChannelList();
    void watch(ReceiverChannel *channel);
    void applyScale();
    void saveSettings();
    void showAudio(const QVector<qint16> &samples, qint64 firstIndex);
    void showDecodes(qint64 slotStartMs, const QList<Ft8Decode> &decodes);

    Engine &engine;
    QComboBox *channelList = nullptr;
    BandActivityView *view = nullptr;
    QSlider *contrast = nullptr;
    QSlider *floor = nullptr;
    QPointer<ReceiverChannel> shown;
    std::function<bool(const QString &)> highlighted;
};
