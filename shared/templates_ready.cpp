/*
 * Vets a list of template copies before any of them is made. Each source must be a regular file
 * that opens for reading, and each .mdf source must also check as a sound database. The folder of
 * the first copy's target must then have room for the sizes collected. The first failure is
 * returned as a readable reason.
 */
#include "shared/templates_ready.h"

#include <QFile>
#include <QFileInfo>

#include "db/data_file_check.h"
#include "runtime/files.h"

namespace shared {

bool templates_ready(const std::vector<TemplateCopy>& copies, QString* why) {
  QString reason;
  std::vector<qint64> sizes;
  for (const TemplateCopy& c : copies) {
    const QFileInfo fi(c.from);
    QFile f(c.from);
    QString detail;
    if (!fi.isFile() || !f.open(QIODevice::ReadOnly)) {
      reason = fi.fileName() + QStringLiteral("不存在或无法读取");
    } else if (c.from.endsWith(QLatin1String(".mdf"), Qt::CaseInsensitive) &&
               db::check_file_as_is(c.from, detail) != db::DataFileState::sound) {
      reason = fi.fileName() + QStringLiteral("不是完好的数据库文件(") + detail + QLatin1Char(')');
    }
    // Stops at the first failing template, so `why` names only that one and no further sizes are
    // collected.
    if (!reason.isEmpty()) break;
    sizes.push_back(fi.size());
  }
  // The room check runs only when every template passed, and only for the first target's folder.
  if (reason.isEmpty() && !copies.empty() &&
      !rt::room_for(QFileInfo(copies.front().to).absolutePath(), sizes))
    reason = QStringLiteral("磁盘空间不足,无法复制模板文件");
  if (why) *why = reason;
  return reason.isEmpty();
}

}  // namespace shared
