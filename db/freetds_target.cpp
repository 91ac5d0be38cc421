#include "db/freetds_target.h"

#include "db/host_lookup.h"
#include "db/login_deadline.h"
#include "db/network_bounds.h"
#include "db/scoped_odbc_profile.h"
#include "db/sql_browser.h"
#include "runtime/registry.h"

namespace db {

namespace {

// FreeTDS cuts the strings of a login at this many UTF-16 code units, SQL Server's longest name.
constexpr qsizetype kLoginUnits = 128;
// SQL Server's longest instance name.
constexpr qsizetype kInstanceUnits = 16;
// The driver's error for a server it could not connect to at all.
constexpr long kNoConnection = 20009;

bool is_blank(QChar c) {
  return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\v') ||
         c == QLatin1Char('\f');
}

// Why a value cannot reach the login as it is, or an empty text. Half of a surrogate pair
// would arrive as a '?'; a NUL would end the text there.
QString login_refusal(const QString& value) {
  if (!value.isValidUtf16()) return QStringLiteral("含有不成对的 UTF-16 代理项");
  if (value.contains(QChar(0))) return QStringLiteral("含有 NUL 字符");
  return value.size() > kLoginUnits ? QStringLiteral("超过 %1 个字符").arg(kLoginUnits) : QString();
}

// The same for a value of the profile: the profile reader drops blanks at either end, and a
// line end would start a line of its own.
QString profile_refusal(const QString& value) {
  if (!rt::registry_text_allowed(value)) return QStringLiteral("含有控制字符");
  if (!value.isEmpty() && (is_blank(value.front()) || is_blank(value.back())))
    return QStringLiteral("首尾含有空白");
  return login_refusal(value);
}

// The Browser is asked for the instance in single bytes, and lists instances between ';'.
QString instance_refusal(const QString& instance) {
  if (instance.isEmpty()) return QStringLiteral("缺少实例名");
  if (instance.size() > kInstanceUnits)
    return QStringLiteral("实例名超过 %1 个字符").arg(kInstanceUnits);
  for (QChar c : instance)
    if (c.unicode() > 0x7E || c.unicode() <= 0x20 || c == QLatin1Char(';') ||
        c == QLatin1Char('\\') || c == QLatin1Char(','))
      return QStringLiteral("实例名含有空白、汉字或“;\\,”等无法传送的字符");
  return {};
}

// `shown`: the value as the message names it.
bool refused(const QString& field, const QString& shown, const QString& why, DbError& err) {
  if (why.isEmpty()) return false;
  err = {-1, QStringLiteral("%1%2%3，无法用于连接").arg(field, shown, why)};
  return true;
}

QString quoted(const QString& value) { return QStringLiteral("“%1”").arg(value); }

bool valid_port(const QString& port) {
  for (QChar c : port)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  bool ok = false;
  const int n = port.toInt(&ok);
  return ok && n >= 1 && n <= 65535;
}

}  // namespace

OdbcTarget freetds_target(const QString& server, const QString& database, const QString& login,
                          const QString& password, DbError& err) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kLoginSeconds);
  QString host = server;
  QString port;
  QString instance;
  bool named_instance = false;
  // SQL Server's own forms: "host,port", "host\instance"; with both, the port is taken, as
  // SQL Server's clients do.
  if (const qsizetype comma = host.indexOf(QLatin1Char(',')); comma > 0) {
    port = host.mid(comma + 1);
    host = host.left(comma);
  }
  if (const qsizetype slash = host.indexOf(QLatin1Char('\\')); slash >= 0) {
    instance = host.mid(slash + 1);
    host = host.left(slash);
    named_instance = port.isEmpty();
  }
  if (!named_instance && port.isEmpty()) port = QStringLiteral("1433");
  if (host.isEmpty() || host == QStringLiteral(".") ||
      host.compare(QStringLiteral("(local)"), Qt::CaseInsensitive) == 0)
    host = QStringLiteral("127.0.0.1");
  if (refused(QStringLiteral("服务器"), quoted(server), profile_refusal(host), err) ||
      (named_instance &&
       refused(QStringLiteral("服务器"), quoted(server), instance_refusal(instance), err)) ||
      (!named_instance &&
       refused(QStringLiteral("端口"), quoted(port),
               valid_port(port) ? QString() : QStringLiteral("不是 1 到 65535 的端口号"), err)) ||
      refused(QStringLiteral("数据库"), quoted(database), profile_refusal(database), err) ||
      refused(QStringLiteral("用户名"), quoted(login), login_refusal(login), err) ||
      refused(QStringLiteral("密码"), QString(), login_refusal(password), err))
    return {};
  // The name is looked up once, within the login's time: the Browser is asked at its
  // addresses, and the driver is given each of them in turn with the name for the login.
  std::vector<HostAddress> addresses;
  QString why;
  const auto failed = [&](const QString& reason) {
    const QString text =
        std::chrono::steady_clock::now() >= deadline ? login_too_long(reason) : reason;
    err = {-1, QStringLiteral("服务器%1：%2").arg(quoted(server), text)};
    return OdbcTarget{};
  };
  if (!lookup_host(host, deadline, addresses, why)) return failed(why);
  if (named_instance) {
    const int found = sql_browser_port(host, addresses, instance, deadline, why);
    if (found == 0) return failed(why);
    port = QString::number(found);
  }
  OdbcTarget target;
  target.user = login;
  target.password = password;
  target.login_deadline = deadline;
  target.no_connection_code = kNoConnection;
  const QString driver = odbc_driver_path("libtdsodbc.so", "FreeTDS", false);
  for (const HostAddress& a : addresses) {
    OdbcTarget::Route route{fresh_data_source_name(), a.at_port(port.toInt())};
    // Address takes the place of the driver's own lookup of Server, which then only names the
    // server in the login, as the user typed it.
    target.profile += QStringLiteral(
                          "[%1]\nDriver=%2\nServer=%3\nAddress=%4\nPort=%5\nDatabase=%6\n"
                          "TDS_Version=7.1\nClientCharset=UTF-8\n")
                          .arg(route.data_source, driver, host, a.numeric(), port, database)
                          .toUtf8();
    target.routes.push_back(route);
  }
  return target;
}

}  // namespace db
