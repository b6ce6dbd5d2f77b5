// Checking and repairing damaged images. A check changes nothing and says
// the same twice; a repair that succeeds leaves an image whose tree builds,
// that says of itself what the repair said remains, and that a second
// repair finds nothing to mend in.

#include "FuzzCheck.h"
#include "FuzzImage.h"
#include "FuzzSandbox.h"
#include "FuzzUserInterface.h"

#include "check/CheckImage.h"

#include <vector>

namespace kvx::fuzz {
namespace {

std::vector<std::uint8_t> Bytes(FatVolume& image) {
  std::vector<std::uint8_t> bytes(image.imageSize);
  image.ReadBytes(0, image.imageSize, bytes.data());
  return bytes;
}

std::vector<std::string> Texts(const std::vector<Finding>& findings) {
  std::vector<std::string> texts;
  for (const Finding& f : findings) texts.push_back(f.text);
  return texts;
}

}  // namespace
}  // namespace kvx::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kvx;
  using namespace kvx::fuzz;
  static const Sandbox sandbox("check");
  ImageOptions options;
  FuzzUserInterface ui;
  ImageStore image(&ui);
  if (!LoadFuzzImage(data, size, sandbox.scratch() + "/in.ima", ui, image, options)) return 0;
  const std::vector<std::uint8_t> before = Bytes(image);
  const CheckReport first = CheckImage(image);
  Check(Bytes(image) == before, "a check changed the image");
  const CheckReport second = CheckImage(image);
  Check(Texts(first.findings) == Texts(second.findings), "two checks of one image differ");
  if (!first.status) return 0;

  RepairOptions repair;
  repair.recoverLost = (options.choice & 1) == 0;
  const RepairReport mended = RepairImage(image, repair);
  if (!mended.status) {
    Check(Bytes(image) == before, "a refused repair changed the image");
    return 0;
  }
  Check(Texts(CheckImage(image).findings) == Texts(mended.remaining), "a repaired image says otherwise of itself");
  if (!mended.remaining.empty()) return 0;
  Check(image.EnsureTree(), "a repaired image has no tree");
  Check(RepairImage(image, repair).actions.empty(), "a second repair mends again");
  return 0;
}
