// The directory picker over a temporary tree: ancestors and subdirectories,
// entering and leaving, a read-only and a vanished directory, Make..., the
// volumes, and a process working directory that never moves.

#include "GuiSuites.h"
#include "GuiTestSupport.h"

#include "shell/DirectoryPicker.h"
#include "shell/TextIds.h"
#include "shell/Texts.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace kvx;
using namespace kvx::gui;
using kvx::test::Press;
using kvx::test::TestUserInterface;

namespace fs = std::filesystem;

Q_DECLARE_METATYPE(kvx::gui::VolumeKind)

namespace {

struct Line {
  QString text;
  int level;
  int code;
  bool operator==(const Line&) const = default;
};

QList<Line> Lines(const DirectoryPicker& picker) {
  QList<Line> lines;
  for (int row = 0; row < picker.directoryList()->count(); ++row) {
    const QListWidgetItem* item = picker.directoryList()->item(row);
    lines.push_back({item->text(), item->data(DirectoryPicker::kRoleLevel).toInt(),
                     item->data(DirectoryPicker::kRoleCode).toInt()});
  }
  return lines;
}

int Row(const DirectoryPicker& picker, const QString& text) {
  const auto found = picker.directoryList()->findItems(text, Qt::MatchExactly);
  return found.isEmpty() ? -1 : picker.directoryList()->row(found.first());
}

void DoubleClick(DirectoryPicker& picker, const QString& text) {
  QListWidget* list = picker.directoryList();
  QListWidgetItem* item = list->item(Row(picker, text));
  QVERIFY(item);
  const QPoint at = list->visualItemRect(item).center();
  // A click, then the second one that makes it double.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

// The components of a path as the list shows them: "/" and then each name.
QStringList Components(const QString& path) { return QStringList{"/"} + path.split('/', Qt::SkipEmptyParts); }

class Tree {
public:
  Tree() {
    for (const char* d : {"alpha/beta/gamma", "alpha/zeta", "alpha/.hidden", "alpha/Upper", "readonly/inside", "gone"})
      fs::create_directories(dir_ / d);
    fs::permissions(dir_ / "readonly", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    std::ofstream(dir_ / "alpha/file.txt") << "not a directory";
  }
  ~Tree() { fs::permissions(dir_ / "readonly", fs::perms::owner_all, fs::perm_options::add); }
  QString operator/(const char* name) const { return QString::fromStdString(dir_ / name); }
  QString root() const { return QString::fromStdString(dir_.path().string()); }

private:
  kvx::test::TempDir dir_;
};

}  // namespace

class DirectoryPickerTest : public QObject {
  Q_OBJECT

private slots:
  void opensWithAncestorsAndSubdirectories() {
    Tree tree;
    TestUserInterface ui;
    DirectoryPicker picker(ui, nullptr, tree / "alpha", true);
    QCOMPARE(picker.directory(), tree / "alpha");
    const QStringList parts = Components(tree / "alpha");
    QList<Line> expected;
    for (int i = 0; i < parts.size(); ++i)
      expected.push_back({parts[i], i, i + 1 == parts.size() ? DirectoryPicker::kCurrent : DirectoryPicker::kAncestor});
    // Hidden ones and files are not shown; the names keep their case.
    for (const char* sub : {"beta", "Upper", "zeta"})
      expected.push_back({sub, int(parts.size()), DirectoryPicker::kSubdirectory});
    QCOMPARE(Lines(picker), expected);
    QCOMPARE(picker.directoryList()->currentItem()->text(), QString("alpha"));
    QCOMPARE(picker.findChild<QLabel*>("1099")->text(), tree / "alpha");
  }

  void doubleClicksGoDownAndUp() {
    Tree tree;
    TestUserInterface ui;
    DirectoryPicker picker(ui, nullptr, tree / "alpha", true);
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    DoubleClick(picker, "beta");
    QCOMPARE(picker.directory(), tree / "alpha/beta");
    QCOMPARE(Lines(picker).last(), (Line{"gamma", int(Components(tree / "alpha/beta").size()), 10}));
    DoubleClick(picker, "beta");  // the current directory's own line does nothing
    QCOMPARE(picker.directory(), tree / "alpha/beta");
    // An ancestor cuts the path after it.
    const QString parent = QFileInfo(tree.root()).fileName();
    DoubleClick(picker, parent);
    QCOMPARE(picker.directory(), tree.root());
    DoubleClick(picker, "/");
    QCOMPARE(picker.directory(), QString("/"));
    QCOMPARE(Lines(picker).first(), (Line{"/", 0, DirectoryPicker::kCurrent}));
  }

  void enterOpensTheLineAndKeepsTheDialogOpen() {
    Tree tree;
    TestUserInterface ui;
    DirectoryPicker picker(ui, nullptr, tree / "alpha", true);
    picker.show();
    QCOMPARE(picker.focusWidget(), static_cast<QWidget*>(picker.directoryList()));
    picker.directoryList()->setCurrentRow(Row(picker, "zeta"));
    QTest::keyClick(picker.directoryList(), Qt::Key_Return);
    QCOMPARE(picker.directory(), tree / "alpha/zeta");
    QVERIFY(picker.isVisible());
    QCOMPARE(picker.result(), 0);
    // On the line of the directory looked at, Enter chooses it.
    QTest::keyClick(picker.directoryList(), Qt::Key_Return);
    QCOMPARE(picker.result(), int(QDialog::Accepted));
    QCOMPARE(picker.directory(), tree / "alpha/zeta");
  }

  void aVanishedDirectoryLeavesTheList() {
    Tree tree;
    TestUserInterface ui;
    DirectoryPicker picker(ui, nullptr, tree.root(), true);
    QVERIFY(Row(picker, "gone") >= 0);
    fs::remove(tree.root().toStdString() + "/gone");
    picker.OpenLine(Row(picker, "gone"));
    QCOMPARE(picker.directory(), tree.root());
    QCOMPARE(Row(picker, "gone"), -1);
    QVERIFY(ui.messages.empty());
  }

  void theDirectoryLookedAtVanishingGivesWayToItsParent() {
    Tree tree;
    TestUserInterface ui;
    DirectoryPicker picker(ui, nullptr, tree / "alpha/beta/gamma", true);
    fs::remove_all((tree / "alpha/beta").toStdString());
    picker.OpenLine(Row(picker, "gamma"));  // its own line: nothing but a look at the disk
    picker.MakeDirectory();                 // cancelled: the list is filled again
    QCOMPARE(picker.directory(), tree / "alpha/beta/gamma");
    picker.OpenLine(Row(picker, "alpha"));
    QCOMPARE(picker.directory(), tree / "alpha");
    QCOMPARE(Row(picker, "beta"), -1);
  }

  void aReadOnlyDirectoryCanBeEnteredButNotWrittenIn() {
    Tree tree;
    TestUserInterface ui;
    DirectoryPicker picker(ui, nullptr, tree.root(), true);
    picker.OpenLine(Row(picker, "readonly"));
    QCOMPARE(picker.directory(), tree / "readonly");
    QVERIFY(Row(picker, "inside") >= 0);
    if (geteuid() == 0) QSKIP("root writes into read-only directories");
    ui.modalHandlers.push_back([](QDialog& dialog) {
      dialog.findChild<QLineEdit*>("660")->setText("new");
      return Press(1)(dialog);
    });
    picker.MakeDirectory();
    QCOMPARE(ui.messages.size(), std::size_t(1));
    QVERIFY(ui.messages[0].text.rfind(FormatTextId(kTxtCannotCreateDirectory, {"new"}), 0) == 0);
    QCOMPARE(picker.directory(), tree / "readonly");
  }

  void makeCreatesAndEntersOrSaysWhyNot() {
    Tree tree;
    TestUserInterface ui;
    DirectoryPicker picker(ui, nullptr, tree / "alpha", true);
    // Host names keep their case.
    ui.modalHandlers.push_back([](QDialog& dialog) {
      QTest::keyClicks(dialog.findChild<QLineEdit*>("660"), "New Dir");
      return Press(1)(dialog);
    });
    picker.MakeDirectory();
    QCOMPARE(ui.modalDialogs.back(), QString("CREATEDIRBOX"));
    QCOMPARE(picker.directory(), tree / "alpha/New Dir");
    QVERIFY(QFileInfo(tree / "alpha/New Dir").isDir());
    // A name taken by a file: the reason is shown and the list stays.
    picker.OpenLine(Row(picker, "alpha"));
    ui.modalHandlers.push_back([](QDialog& dialog) {
      dialog.findChild<QLineEdit*>("660")->setText("file.txt");
      return Press(1)(dialog);
    });
    picker.MakeDirectory();
    QCOMPARE(ui.messages.size(), std::size_t(1));
    QCOMPARE(ui.messages[0].text, FormatTextId(kTxtCannotCreateDirectory, {"file.txt"}) + "\nFile exists");
    QCOMPARE(picker.directory(), tree / "alpha");
  }

  void makeIsHiddenWhenNotAllowedAndNetworkAlways() {
    TestUserInterface ui;
    DirectoryPicker without(ui, nullptr, QDir::tempPath(), false);
    without.show();
    QVERIFY(!without.findChild<QPushButton*>("656")->isVisible());
    QVERIFY(!without.findChild<QPushButton*>("658")->isVisible());
    DirectoryPicker with(ui, nullptr, QDir::tempPath(), true);
    with.show();
    QVERIFY(with.findChild<QPushButton*>("656")->isVisible());
  }

  void aMissingStartOpensOnItsNearestAncestor() {
    Tree tree;
    TestUserInterface ui;
    DirectoryPicker picker(ui, nullptr, tree / "alpha/missing/deeper", true);
    QCOMPARE(picker.directory(), tree / "alpha");
    DirectoryPicker relative(ui, nullptr, "no-such-directory-here", true);
    QCOMPARE(relative.directory(), QDir::homePath());
  }

  void volumesOfferTheRootAndTheHome() {
    Tree tree;
    TestUserInterface ui;
    DirectoryPicker picker(ui, nullptr, tree / "alpha", true);
    const auto& volumes = picker.volumes();
    QVERIFY(!volumes.empty());
    QCOMPARE(volumes[0].root, QString("/"));
    QCOMPARE(picker.volumeList()->count(), int(volumes.size()));
    QVERIFY(std::any_of(volumes.begin(), volumes.end(), [](const HostVolume& v) { return v.root == QDir::homePath(); }));
    QCOMPARE(picker.volumeList()->currentIndex(), VolumeFor(volumes, tree / "alpha"));
    picker.ChooseVolume(0);
    QCOMPARE(picker.directory(), QString("/"));
    QCOMPARE(picker.volumeList()->currentIndex(), 0);
  }

  void volumeKinds_data() {
    QTest::addColumn<QString>("root");
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<bool>("offered");
    QTest::addColumn<VolumeKind>("kind");
    QTest::newRow("root") << "/" << QByteArray("ext4") << true << VolumeKind::Fixed;
    QTest::newRow("container root") << "/" << QByteArray("overlay") << true << VolumeKind::Fixed;
    QTest::newRow("stick") << "/media/anna/STICK" << QByteArray("vfat") << true << VolumeKind::Removable;
    QTest::newRow("udisks") << "/run/media/anna/DISK" << QByteArray("exfat") << true << VolumeKind::Removable;
    QTest::newRow("compact disc") << "/media/anna/CDROM" << QByteArray("iso9660") << true << VolumeKind::Optical;
    QTest::newRow("share") << "/mnt/share" << QByteArray("nfs4") << true << VolumeKind::Network;
    QTest::newRow("sshfs") << "/home/anna/remote" << QByteArray("fuse.sshfs") << true << VolumeKind::Network;
    QTest::newRow("data disk") << "/srv/data" << QByteArray("xfs") << true << VolumeKind::Fixed;
    QTest::newRow("proc") << "/proc" << QByteArray("proc") << false << VolumeKind::Fixed;
    QTest::newRow("tmpfs") << "/tmp" << QByteArray("tmpfs") << false << VolumeKind::Fixed;
    QTest::newRow("run") << "/run/user/1000/doc" << QByteArray("fuse.portal") << false << VolumeKind::Fixed;
    QTest::newRow("snap") << "/snap/core/1" << QByteArray("squashfs") << false << VolumeKind::Fixed;
    QTest::newRow("a device tree") << "/dev/hugepages" << QByteArray("hugetlbfs") << false << VolumeKind::Fixed;
  }
  void volumeKinds() {
    QFETCH(QString, root);
    QFETCH(QByteArray, type);
    QFETCH(bool, offered);
    QFETCH(VolumeKind, kind);
    QCOMPARE(IsOfferedMount(root, type), offered);
    if (offered) QCOMPARE(ClassifyVolume(root, type), kind);
  }

  void volumeForTakesTheClosestRoot() {
    const std::vector<HostVolume> volumes = {{"/", {}, VolumeKind::Fixed},
                                             {"/home/anna", {}, VolumeKind::Fixed},
                                             {"/media/anna/STICK", {}, VolumeKind::Removable}};
    QCOMPARE(VolumeFor(volumes, "/etc"), 0);
    QCOMPARE(VolumeFor(volumes, "/home/anna/docs"), 1);
    QCOMPARE(VolumeFor(volumes, "/home/annabel"), 0);
    QCOMPARE(VolumeFor(volumes, "/media/anna/STICK"), 2);
  }

  void pickDirectoryAnswersOnOkOnly() {
    Tree tree;
    TestUserInterface ui;
    QString path = tree / "alpha";
    ui.modalHandlers.push_back([&](QDialog& dialog) {
      static_cast<DirectoryPicker&>(dialog).OpenLine(Row(static_cast<DirectoryPicker&>(dialog), "zeta"));
      return Press(2)(dialog);
    });
    QVERIFY(!PickDirectory(ui, nullptr, path, true));
    QCOMPARE(path, tree / "alpha");
    ui.modalHandlers.push_back([&](QDialog& dialog) {
      static_cast<DirectoryPicker&>(dialog).OpenLine(Row(static_cast<DirectoryPicker&>(dialog), "zeta"));
      return Press(1)(dialog);
    });
    QVERIFY(PickDirectory(ui, nullptr, path, true));
    QCOMPARE(path, tree / "alpha/zeta");
  }

  void theProcessWorkingDirectoryNeverMoves() {
    Tree tree;
    TestUserInterface ui;
    const QString before = QDir::currentPath();
    DirectoryPicker picker(ui, nullptr, tree / "alpha", true);
    picker.OpenLine(Row(picker, "beta"));
    picker.ChooseVolume(0);
    ui.modalHandlers.push_back([](QDialog&) { return int(QDialog::Rejected); });
    picker.MakeDirectory();
    QCOMPARE(QDir::currentPath(), before);
  }
};

KVX_GUI_SUITE(DirectoryPickerTest);
#include "DirectoryPickerTest.moc"
