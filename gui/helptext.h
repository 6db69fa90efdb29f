#pragma once

#include <QString>

// The text of the Help / About dialog's scrolling view.
QString helpText();

// The rich-text heading and paragraph above it.
QString helpHeading();
