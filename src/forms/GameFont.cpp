// SPDX-License-Identifier: GPL-3.0-or-later
#include "GameFont.h"

#include <QFontDatabase>
#include <QResource>

#include "FontFile.h"
#include "Logging.h"

namespace {

// A resource's bytes: read in place where it is stored as it is (the fonts
// are), else unpacked.
QByteArray ResourceBytes(const QResource& resource) {
  if (resource.compressionAlgorithm() == QResource::NoCompression)
    return QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()),
                                   resource.size());
  return resource.uncompressedData();
}

}  // namespace

QString GameFontFamily() {
  static const QString family = [] {
    const QString name = QString::fromLatin1(kGameFontFamily);
    bool registered = false;
    for (const char* file : kGameFontFiles) {
      // The files in the resources are named so already (made at build time
      // from the originals), and are registered as they are stored.
      const QResource resource(QString::fromLatin1(file));
      const int id =
          resource.isValid() ? QFontDatabase::addApplicationFontFromData(ResourceBytes(resource)) : -1;
      if (QFontDatabase::applicationFontFamilies(id).contains(name))
        registered = true;
      else
        qCWarning(lcFont) << "the game's font" << file << "could not be registered";
    }
    // Without it, the system's Liberation Sans has the same metrics.
    return registered ? name : QStringLiteral("Liberation Sans");
  }();
  return family;
}
