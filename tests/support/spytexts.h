#pragma once

#include <QSignalSpy>
#include <QStringList>

// The first argument of every signal a spy caught, as text: the lines of an
// activity signal, the labels of a request.
QStringList spyTexts(const QSignalSpy &spy);
