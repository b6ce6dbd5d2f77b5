#pragma once
// The "drives" of the directory picker on this host: the mounted volumes a
// person can use. The root and the home directory always, removable media
// under /media and /run/media, and other mounts that are real file systems.

#include <QByteArray>
#include <QString>

#include <vector>

namespace kvx::gui {

// The picture cell of each kind in the drives strip.
enum class VolumeKind : int { Removable = 0, Fixed = 1, Network = 2, Optical = 3 };

struct HostVolume {
  QString root;   // where it is mounted (the home directory for home)
  QString label;  // the volume's name, empty when it has none
  VolumeKind kind = VolumeKind::Fixed;
};

// File systems of the kernel's own (proc, sysfs, tmpfs, cgroup, overlay, ...).
bool IsPseudoFileSystem(const QByteArray& type);
VolumeKind ClassifyVolume(const QString& root, const QByteArray& type);
// Whether a mount at this place is offered (the system's own trees are not).
bool IsOfferedMount(const QString& root, const QByteArray& type);

// "/" first, the home directory second, then the other offered mounts by path.
std::vector<HostVolume> UsableVolumes();
// The volume whose root holds `path` most closely; -1 when none does.
int VolumeFor(const std::vector<HostVolume>& volumes, const QString& path);

}  // namespace kvx::gui
