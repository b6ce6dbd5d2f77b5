#include "batch/BatchSetup.h"

#include "shell/Settings.h"

namespace kvx {

BatchOptions BatchOptionsFrom(const Settings& settings) {
  BatchOptions o;
  o.ignoreRead = settings.ignoreRead;
  o.ignoreWrite = settings.ignoreWrite;
  o.verify = settings.verify;
  o.checkDiskBeforeWrite = settings.checkDiskBeforeWrite;
  o.truncIma = settings.truncIma;
  o.overwriteExtract = settings.overwriteExtract;
  return o;
}

}  // namespace kvx
