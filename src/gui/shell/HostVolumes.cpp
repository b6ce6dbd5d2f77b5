#include "shell/HostVolumes.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>

namespace kvx::gui {

namespace {

bool Under(const QString& path, const QString& root) {
  if (root == "/") return path.startsWith('/');
  return path == root || path.startsWith(root + '/');
}

}  // namespace

bool IsPseudoFileSystem(const QByteArray& type) {
  static const QList<QByteArray> pseudo = {
      "proc",     "sysfs",   "devtmpfs", "devpts",  "tmpfs",     "ramfs",       "cgroup",  "cgroup2",
      "securityfs", "debugfs", "tracefs", "pstore", "bpf",       "configfs",    "fusectl", "mqueue",
      "hugetlbfs", "binfmt_misc", "autofs", "efivarfs", "rpc_pipefs", "nsfs",  "squashfs", "overlay",
      "selinuxfs", "fuse.portal", "fuse.gvfsd-fuse", "fuse.lxcfs"};
  return pseudo.contains(type);
}

VolumeKind ClassifyVolume(const QString& root, const QByteArray& type) {
  static const QList<QByteArray> network = {"nfs",       "nfs4",    "cifs", "smb3",  "smbfs",        "fuse.sshfs",
                                            "sshfs",     "9p",      "davfs", "fuse.davfs", "afs", "ceph",
                                            "glusterfs", "fuse.glusterfs", "fuse.rclone"};
  if (network.contains(type)) return VolumeKind::Network;
  if (type == "iso9660" || type == "udf") return VolumeKind::Optical;
  if (Under(root, "/media") || Under(root, "/run/media")) return VolumeKind::Removable;
  return VolumeKind::Fixed;
}

bool IsOfferedMount(const QString& root, const QByteArray& type) {
  if (root == "/") return true;
  if (IsPseudoFileSystem(type)) return false;
  for (const char* system : {"/proc", "/sys", "/dev", "/snap", "/var/snap"})
    if (Under(root, system)) return false;
  return !Under(root, "/run") || Under(root, "/run/media");
}

std::vector<HostVolume> UsableVolumes() {
  std::vector<HostVolume> volumes;
  QStorageInfo rootInfo(QStringLiteral("/"));
  volumes.push_back({"/", rootInfo.name(), ClassifyVolume("/", rootInfo.fileSystemType())});
  const QString home = QDir::homePath();
  if (home != "/" && QFileInfo(home).isDir()) volumes.push_back({home, {}, VolumeKind::Fixed});
  std::vector<HostVolume> others;
  for (const QStorageInfo& mount : QStorageInfo::mountedVolumes()) {
    const QString root = mount.rootPath();
    if (!mount.isValid() || !mount.isReady() || root == "/" || root == home) continue;
    // Files bound over files (containers do that) are no places to go.
    if (!QFileInfo(root).isDir() || !IsOfferedMount(root, mount.fileSystemType())) continue;
    others.push_back({root, mount.name(), ClassifyVolume(root, mount.fileSystemType())});
  }
  std::sort(others.begin(), others.end(), [](const HostVolume& a, const HostVolume& b) { return a.root < b.root; });
  others.erase(std::unique(others.begin(), others.end(),
                           [](const HostVolume& a, const HostVolume& b) { return a.root == b.root; }),
               others.end());
  volumes.insert(volumes.end(), others.begin(), others.end());
  return volumes;
}

int VolumeFor(const std::vector<HostVolume>& volumes, const QString& path) {
  int best = -1;
  for (int i = 0; i < static_cast<int>(volumes.size()); ++i)
    if (Under(path, volumes[i].root) && (best < 0 || volumes[i].root.size() > volumes[best].root.size())) best = i;
  return best;
}

}  // namespace kvx::gui
