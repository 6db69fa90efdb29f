#pragma once

#include <QString>

// Where the program keeps its files: one data folder per user (or per
// service instance, through XDG_DATA_HOME), and the files in it.
namespace DataPaths {

QString dataFolder();
QString defaultProfile();
QString frequencyFile();
QString goodReceivers();
QString statusLog();
QString receiverPasswords();
QString decodeLog();
// Held by the run that uses the data folder.
QString runLock();

} // namespace DataPaths
