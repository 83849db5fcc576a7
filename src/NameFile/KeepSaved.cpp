// SPDX-License-Identifier: GPL-3.0-or-later
// On the desktop a saved record is on the disk already (the save syncs the
// file and its folder): nothing more to do.
#include "NameFileSystem.h"

namespace name_file_system {

std::optional<QString> KeepSaved(const QByteArray&) {
  return std::nullopt;
}

}  // namespace name_file_system
