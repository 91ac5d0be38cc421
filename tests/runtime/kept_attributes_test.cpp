// A replaced file keeps what says who may use it: its POSIX ACL, with its mask and the mode's
// group bits as they were, and its extended attributes. Where one cannot be set on the new file
// the write is refused and the file stays as it was. Skipped where the file system has none.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <initializer_list>

#include "runtime/files.h"
#include "runtime/registry.h"
#include "runtime/settings_file.h"
#include "tests/runtime/plain_files.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_program_folder.h"

namespace {

using test::read;
using test::stat_of;
using test::write;

constexpr char kAccessAcl[] = "system.posix_acl_access";
constexpr char kDefaultAcl[] = "system.posix_acl_default";

struct AclEntry {
  quint16 tag;
  quint16 perm;
  quint32 id;
};
constexpr quint16 kOwner = 0x01, kNamedUser = 0x02, kOwningGroup = 0x04, kMask = 0x10,
                  kOthers = 0x20;
constexpr quint32 kNoId = 0xffffffff;

// An ACL in the form the kernel keeps in system.posix_acl_access (what setfacl writes).
QByteArray acl(std::initializer_list<AclEntry> entries) {
  QByteArray out;
  const auto put = [&](auto v) {
    v = qToLittleEndian(v);
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
  };
  put(quint32(2));
  for (const AclEntry& e : entries) {
    put(e.tag);
    put(e.perm);
    put(e.id);
  }
  return out;
}

// user:nobody:rw-, group::r--, and the mask rw- that setfacl makes of them.
const QByteArray kNobodyMayWrite = acl({{kOwner, 6, kNoId},
                                        {kNamedUser, 6, test::kNobody},
                                        {kOwningGroup, 4, kNoId},
                                        {kMask, 6, kNoId},
                                        {kOthers, 0, kNoId}});

QByteArray name_of(const QString& path) { return QFile::encodeName(path); }

QByteArray attribute(const QString& path, const char* name) {
  char buf[4096];
  const ssize_t n = ::getxattr(name_of(path).constData(), name, buf, sizeof buf);
  return n < 0 ? QByteArray("<none>") : QByteArray(buf, n);
}

// False where the file system keeps no such attribute.
bool set_attribute(const QString& path, const char* name, const QByteArray& value) {
  return ::setxattr(name_of(path).constData(), name, value.constData(), size_t(value.size()), 0) ==
         0;
}

// Gives `path` the ACL and a user attribute; false (the test skipped) where the file system
// keeps neither.
bool give_acl_and_attribute(const QString& path) {
  if (::chmod(name_of(path).constData(), 0640) != 0) return false;
  return set_attribute(path, kAccessAcl, kNobodyMayWrite) &&
         set_attribute(path, "user.salon.origin", "front desk");
}

// The attributes only root may set, which a writer run as root keeps as well.
const char* const kRootsAttributes[] = {"trusted.salon.backup", "security.salon.label"};

// Each writer of a file that may be there already: the settings, the ODBC profile, a copy.
TEST(KeptAttributes, EveryWriterKeepsTheAclAndTheAttributes) {
  test::TempProgramFolder dir;
  write(dir.file("user.ini"), "[database]\r\nserver_name=a\r\n");
  write(dir.odbc_ini(), "[payroll]\nDriver=/opt/payroll.so\n");
  write(dir.file("velmo40.db"), "new bytes");
  write(dir.file("velmo41.db"), "old bytes");
  const struct {
    const char* what;
    QString file;
    std::function<bool()> write;
  } writers[] = {
      {"settings", dir.file("user.ini"),
       [&] {
         return rt::set_profile_string(dir.file("user.ini"), "database", "server_name", "b") == 1;
       }},
      {"profile", dir.odbc_ini(),
       [] {
         return rt::registry_set("HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI\\payroll", "Driver",
                                 "/opt/new.so") == 1;
       }},
      {"copy", dir.file("velmo41.db"),
       [&] { return rt::copy_file(dir.file("velmo40.db"), dir.file("velmo41.db")); }},
  };
  for (const auto& w : writers) {
    SCOPED_TRACE(w.what);
    if (!give_acl_and_attribute(w.file)) GTEST_SKIP() << "no ACL or user attributes here";
    for (const char* name : kRootsAttributes)
      if (!set_attribute(w.file, name, name)) GTEST_SKIP() << "no " << name << " attributes here";
    const QByteArray before = read(w.file);
    ASSERT_EQ(stat_of(w.file).st_mode & 07777, 0660u) << "the group bits are the mask";
    ASSERT_TRUE(w.write());
    EXPECT_NE(read(w.file), before);
    EXPECT_EQ(attribute(w.file, kAccessAcl), kNobodyMayWrite);
    EXPECT_EQ(attribute(w.file, "user.salon.origin"), "front desk");
    for (const char* name : kRootsAttributes) EXPECT_EQ(attribute(w.file, name), name);
    EXPECT_EQ(stat_of(w.file).st_mode & 07777, 0660u);
  }
}

// A file without an ACL in a folder whose default ACL new files take gets none from it: it
// keeps its own mode, as it was.
TEST(KeptAttributes, AFolderDefaultAclDoesNotReachAReplacedFile) {
  test::TempProgramFolder dir;
  const QString ini = dir.file("user.ini");
  write(ini, "[database]\r\nserver_name=a\r\n");
  ASSERT_EQ(::chmod(name_of(ini).constData(), 0600), 0);
  const QByteArray folder_default = acl({{kOwner, 7, kNoId},
                                         {kNamedUser, 7, test::kNobody},
                                         {kOwningGroup, 5, kNoId},
                                         {kMask, 7, kNoId},
                                         {kOthers, 5, kNoId}});
  if (!set_attribute(dir.path(), kDefaultAcl, folder_default)) GTEST_SKIP() << "no ACL here";
  ASSERT_EQ(rt::set_profile_string(ini, "database", "server_name", "b"), 1);
  EXPECT_EQ(attribute(ini, kAccessAcl), "<none>");
  EXPECT_EQ(stat_of(ini).st_mode & 07777, 0600u);
}

// A child run as nobody (root passes every check): a file nobody may write through its ACL is
// replaced, ACL and attribute kept (it becomes nobody's, who may not give it to root); a file
// with an attribute nobody may not set (security.*) is refused and stays as it was; the
// integrity hash of the old bytes is not an attribute to keep, so it refuses nothing and is not
// carried over to the new bytes.
TEST(KeptAttributes, WhatCannotBeKeptRefusesTheWrite) {
  test::TempProgramFolder dir;
  for (const QString& f : {dir.path() + "..", dir.path(), dir.path() + "../home"})
    ASSERT_EQ(::chmod(name_of(f).constData(), 0777), 0);
  const QByteArray ini = "[database]\r\nserver_name=(embedded)\r\n";
  const QString shared = dir.file("shared.ini"), labelled = dir.file("labelled.ini"),
                hashed = dir.file("hashed.ini");
  write(shared, ini);
  write(labelled, ini);
  write(hashed, ini);
  if (!give_acl_and_attribute(shared)) GTEST_SKIP() << "no ACL or user attributes here";
  ASSERT_EQ(::chown(name_of(labelled).constData(), test::kNobody, test::kNobody), 0);
  ASSERT_EQ(::chown(name_of(hashed).constData(), test::kNobody, test::kNobody), 0);
  if (!set_attribute(labelled, "security.salon", "kept by root"))
    GTEST_SKIP() << "no security attributes here";
  const QByteArray old_hash = QByteArray::fromHex("0404") + QByteArray(32, '\x5a');
  if (!set_attribute(hashed, "security.ima", old_hash) ||
      !set_attribute(hashed, "security.evm", old_hash))
    GTEST_SKIP() << "no integrity attributes here";

  const struct {
    QString file;
    bool written;
  } cases[] = {{shared, true}, {labelled, false}, {hashed, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.toStdString());
    const struct stat old = stat_of(c.file);
    const test::ChildEnd end =
        test::run_child(test::sibling_program("write_child"),
                        {"--as-nobody", "settings", c.file, "database", "server_name", "x"});
    ASSERT_NE(end.exit_code, 77) << end.output.toStdString();
    EXPECT_EQ(end.exit_code, c.written ? 0 : 1) << end.output.toStdString();
    const struct stat now = stat_of(c.file);
    if (c.written) {
      EXPECT_EQ(read(c.file), "[database]\r\nserver_name=x\r\n");
      EXPECT_EQ(now.st_uid, test::kNobody);
      if (c.file == hashed) {
        EXPECT_NE(attribute(c.file, "security.ima"), old_hash);
        EXPECT_NE(attribute(c.file, "security.evm"), old_hash);
        continue;
      }
      EXPECT_EQ(attribute(c.file, kAccessAcl), kNobodyMayWrite);
      EXPECT_EQ(attribute(c.file, "user.salon.origin"), "front desk");
      EXPECT_EQ(now.st_mode & 07777, 0660u);
    } else {
      EXPECT_EQ(read(c.file), ini);
      EXPECT_EQ(now.st_ino, old.st_ino);
      EXPECT_EQ(attribute(c.file, "security.salon"), "kept by root");
    }
  }
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
            (QStringList{"hashed.ini", "labelled.ini", "shared.ini"}));
}

}  // namespace
