// SPDX-License-Identifier: GPL-3.0-or-later
// The window's texts and the core's strings: a path as the file system
// spells it, UTF-8 text, and the line that names a file with the system's
// reason.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <string>

#include "language/reports.h"

namespace tessellon::ui {

inline std::string ToPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

inline QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

// A system error names the file it concerns, then the system's own reason.
inline QString NamingFile(const QString& text, const QString& file, const std::string& reason) {
  return QString::fromStdString(tessellon::NamingFile(
      text.toStdString(), QDir::toNativeSeparators(file).toStdString(), reason));
}

}  // namespace tessellon::ui
