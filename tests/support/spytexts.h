#pragma once

#include <QSignalSpy>
#include <QStringList>

// The first argument of every signal a spy caught, as text: the lines of an
// activity signal, the labels of a request.
QStringList spyTexts(const QSignalSpy &spy);

// The first argument of the last signal a spy caught, as text; empty when
// none came: what a label that shows each text as it comes shows now.
QString lastSpyText(const QSignalSpy &spy);
