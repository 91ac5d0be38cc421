/*
 * Tests the snapshot command of frmMain against the fixture's synthetic camera, triggered through
 * mnuCopy or F2. A picture is expected as a 640x480 BMP equal to the camera's current frame,
 * written to 000.bmp or to the file_name given under [database] in user.ini, after which the form
 * unloads and emits ended with status 0. When the path cannot be written, or is a symbolic link,
 * exactly one failure box titled 错误信息 appears, ended carries status 1, and whatever was at the
 * path stays as it was. Each test builds its WrenFixture before frmMain and reads the expected
 * picture before triggering the command.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QTest>

#include "runtime/codepage.h"
#include "runtime/files.h"
#include "tests/wren/wren_fixture.h"
#include "wren/frm_main.h"
#include "wren/wren_core.h"

namespace wren {
namespace {

using test::WrenFixture;

// The picture the synthetic camera shows, as the program would save it.
QImage camera_picture() { return capture::CaptureWindow::image_of(*hCapWnd->current_frame()); }

// Loads the file as BMP and stops at once if it cannot be read; the pixels are compared after
// converting to RGB888, so both images are in the same format as the expected camera picture.
void expect_picture(const QString& path, const QImage& expected) {
  const QImage saved(path, "BMP");
  ASSERT_FALSE(saved.isNull()) << path.toStdString();
  EXPECT_EQ(saved.size(), QSize(640, 480));
  EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB888), expected);
}

// Holds the status from frmMain's ended signal; -1 means the signal never came, which the
// no-camera test relies on.
struct Ended {
  int status = -1;
  explicit Ended(frmMain& f) {
    QObject::connect(&f, &frmMain::ended, [this](int s) { status = s; });
  }
};

TEST(Snapshot, WithoutSettingsGoesTo000BmpAndEnds) {
  WrenFixture fx;
  frmMain f;
  Ended ended(f);
  const QImage expected = camera_picture();
  f.mnuCopy->trigger();
  expect_picture(fx.folder.file(QStringLiteral("000.bmp")), expected);
  EXPECT_TRUE(f.unloaded());
  EXPECT_EQ(ended.status, 0);
  EXPECT_EQ(f.exit_status(), 0);
  EXPECT_TRUE(fx.dialogs.shown().empty());
  // The frame went to the clipboard and became the form's picture as well.
  EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB888), expected);
  // The same frame also became the form's picture, shown in its client area.
  EXPECT_EQ(f.client->picture(), expected);
}

TEST(Snapshot, GoesWhereTheSettingsSay) {
  WrenFixture fx;
  // The folder name is Chinese and the file name has a space; user.ini stores the path in CP936
  // with a space before and after it, so this passes only if the program decodes CP936 and trims
  // the value.
  QDir().mkpath(fx.folder.file(QStringLiteral("照片")));
  const QString target = fx.folder.file(QStringLiteral("照片/会员 1.bmp"));
  fx.folder.write(QStringLiteral("user.ini"),
                  "[database]\r\nserver_name=.\r\nfile_name= " + rt::to_cp936(target) + " \r\n");
  frmMain f;
  const QImage expected = camera_picture();
  f.mnuCopy->trigger();
  expect_picture(target, expected);
  EXPECT_FALSE(rt::file_exists(fx.folder.file(QStringLiteral("000.bmp"))));
  EXPECT_EQ(f.exit_status(), 0);
}

TEST(Snapshot, F2TakesIt) {
  WrenFixture fx;
  frmMain f;
  f.show();
  // The key click goes to the active window, so the form is made active and the test waits for
  // that before pressing F2.
  QApplication::setActiveWindow(&f);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  QTest::keyClick(&f, Qt::Key_F2);
  EXPECT_TRUE(f.unloaded());
  EXPECT_TRUE(rt::file_exists(fx.folder.file(QStringLiteral("000.bmp"))));
}

TEST(Snapshot, OverwritesAnEarlierPicture) {
  WrenFixture fx;
  // The old file is 5,000,000 bytes, far larger than a new picture: 14 + 40 header bytes plus 640
  // * 480 * 3 = 921,600 pixel bytes (rows of 1920 bytes need no padding) gives 921,654, so the
  // size check proves the file was truncated and not written over in place.
  fx.folder.write(QStringLiteral("000.bmp"), QByteArray(5000000, 'x'));
  frmMain f;
  const QImage expected = camera_picture();
  f.mnuCopy->trigger();
  expect_picture(fx.folder.file(QStringLiteral("000.bmp")), expected);
  EXPECT_EQ(QFileInfo(fx.folder.file(QStringLiteral("000.bmp"))).size(), 54 + 640 * 480 * 3);
}

TEST(Snapshot, AnUnwritablePathIsReportedAndEndsWithFailure) {
  struct Case {
    const char* name;
    const char* file_name;  // relative to the program folder
    bool read_only_target;
  } cases[] = {{"missing folder", "no such folder/p.bmp", false},
               {"read-only file", "p.bmp", true}};
  for (const Case& c : cases) {
    WrenFixture fx;
    const QString target = fx.folder.file(QString::fromUtf8(c.file_name));
    fx.folder.write(QStringLiteral("user.ini"), "[database]\r\nfile_name=" + target.toUtf8());
    if (c.read_only_target) {
      fx.folder.write(QStringLiteral("p.bmp"), "the member's old photo");
      rt::set_file_attributes(target, 1);
    }
    frmMain f;
    Ended ended(f);
    f.mnuCopy->trigger();
    // Exactly one box, and its text must name the full target path and give a reason after 原因：.
    ASSERT_EQ(fx.dialogs.shown().size(), 1u) << c.name;
    const ::test::Shown& box = fx.dialogs.shown().front();
    EXPECT_EQ(box.kind, ::test::Shown::Failure) << c.name;
    EXPECT_EQ(box.title, QStringLiteral("错误信息")) << c.name;
    EXPECT_TRUE(box.text.contains(target)) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(QStringLiteral("原因："))) << box.text.toStdString();
    EXPECT_TRUE(f.unloaded()) << c.name;
    EXPECT_EQ(ended.status, 1) << c.name;
    // A failed save leaves the member's old photo unchanged and does not create the missing
    // folder.
    if (c.read_only_target)
      EXPECT_EQ(fx.folder.read(QStringLiteral("p.bmp")), QByteArray("the member's old photo"));
    else
      EXPECT_FALSE(QDir(fx.folder.file(QStringLiteral("no such folder"))).exists());
    EXPECT_FALSE(rt::file_exists(fx.folder.file(QStringLiteral("000.bmp")))) << c.name;
  }
}

// A link at the picture's path is not written through, whether it leads to a member's file, to
// nothing or to a folder: the write-failure box, status 1, and the link and its target as they
// were.
TEST(Snapshot, ALinkAtThePathIsRefused) {
  struct Case {
    const char* name;
    const char* target;  // what the link points at, in the program folder
    bool make_target;
  } cases[] = {{"link to a file", "kv_log.txt", true},
               {"dangling link", "nothing here.bmp", false},
               {"link to a folder", "photos", true}};
  for (const Case& c : cases) {
    WrenFixture fx;
    const QString link = fx.folder.file(QStringLiteral("p.bmp"));
    const QString target = fx.folder.file(QString::fromUtf8(c.target));
    // Only the folder case makes a directory; the other target that exists is an ordinary file.
    if (c.make_target && QString::fromUtf8(c.target) == QLatin1String("photos"))
      QDir().mkpath(target);
    else if (c.make_target)
      fx.folder.write(QString::fromUtf8(c.target), "the salon's log");
    ASSERT_TRUE(QFile::link(target, link)) << c.name;
    fx.folder.write(QStringLiteral("user.ini"), "[database]\r\nfile_name=" + link.toUtf8());
    frmMain f;
    Ended ended(f);
    f.mnuCopy->trigger();
    // The whole box text is fixed, with the link's path on its own line.
    EXPECT_EQ(
        fx.dialogs.lines(),
        std::vector<QString>{
            QStringLiteral("错误信息|照片无法保存到\n%1\n原因：该路径是一个符号链接").arg(link)})
        << c.name;
    EXPECT_EQ(ended.status, 1) << c.name;
    // The link itself was neither replaced nor retargeted.
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), target) << c.name;
    if (!c.make_target) {
      EXPECT_FALSE(QFileInfo::exists(target)) << c.name;
    } else if (QFileInfo(target).isFile()) {
      EXPECT_EQ(fx.folder.read(QString::fromUtf8(c.target)), QByteArray("the salon's log"));
    }
    // Nothing was left beside it either.
    EXPECT_EQ(QDir(fx.folder.path())
                  .entryList(QStringList{QStringLiteral("p.bmp*"), QStringLiteral(".salon-*")},
                             QDir::AllEntries | QDir::System | QDir::Hidden),
              QStringList{QStringLiteral("p.bmp")})
        << c.name;
  }
}

TEST(Snapshot, ReplacingAFileKeepsItsPermissionsAndLeavesNoTemporaryFile) {
  WrenFixture fx;
  const QString target = fx.folder.file(QStringLiteral("p.bmp"));
  fx.folder.write(QStringLiteral("p.bmp"), "old");
  QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
  fx.folder.write(QStringLiteral("user.ini"), "[database]\r\nfile_name=" + target.toUtf8());
  frmMain f;
  const QImage expected = camera_picture();
  f.mnuCopy->trigger();
  expect_picture(target, expected);
  // On Unix, Qt's User and Owner permissions both read the owner bits, so the replaced file
  // reports ReadUser and WriteUser as well as the owner bits it was given; group read shows the
  // original mode was kept.
  EXPECT_EQ(QFile::permissions(target), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                            QFile::WriteUser | QFile::ReadGroup);
  EXPECT_EQ(QDir(fx.folder.path())
                .entryList(QStringList{QStringLiteral("p.bmp*"), QStringLiteral(".salon-*")},
                           QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("p.bmp")});
}

TEST(Snapshot, NoCameraSavesNothingWhateverTheClipboardHolds) {
  // The clipboard holds a magenta image, so a picture saved from it would show that the clipboard
  // was used as a source.
  WrenFixture fx(test::no_camera());
  QImage foreign(32, 32, QImage::Format_RGB888);
  foreign.fill(Qt::magenta);
  QGuiApplication::clipboard()->setImage(foreign);
  frmMain f;
  Ended ended(f);
  f.mnuCopy->trigger();
  EXPECT_EQ(fx.dialogs.lines(),
            std::vector<QString>{QStringLiteral("错误信息|没有可保存的图像：没有连接摄像头。")});
  EXPECT_FALSE(rt::file_exists(fx.folder.file(QStringLiteral("000.bmp"))));
  // Not a single file of any name appears in the program folder.
  EXPECT_EQ(QDir(fx.folder.path()).entryList(QDir::Files), QStringList());
  // The user can still choose another camera and try again.
  EXPECT_FALSE(f.unloaded());
  // The form stays loaded and ended is never emitted.
  EXPECT_EQ(ended.status, -1);
}

}  // namespace
}  // namespace wren
