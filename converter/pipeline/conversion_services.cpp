/*
 * Fills the job's table of writers with the project's own. openPack wraps each PackWriter from
 * PackBegin in a PackFile adapter, which forwards adds, the finish and the first write error.
 * Picture records pass a RawPicture's fields to MakeImageRecord as a PictureView, and sound
 * encoding is EncodeSound itself.
 */
#include "converter/pipeline/conversion_services.h"

#include "common/image_record_writer.h"
#include "common/pack_writer.h"
#include "converter/pipeline/chip_record.h"

namespace ferrule {

namespace {

// Owns its writer, so the writer is released together with the PackOutput the job holds.
class PackFile : public PackOutput {
 public:
  explicit PackFile(std::unique_ptr<PackWriter> writer) : writer_(std::move(writer)) {}
  bool Add(const std::string& name, const uint8_t* data, size_t size, bool compress) override {
    // An entry with nothing in it keeps its index: unnamed, empty, at the
    // running total.
    if (name.empty()) return PackAddEmpty(*writer_);
    return PackAdd(*writer_, name.c_str(), data, size, compress);
  }
  bool Finish() override { return PackFinish(*writer_); }
  int WriteError() const override { return writer_->error; }

 private:
  std::unique_ptr<PackWriter> writer_;
};

}  // namespace

ConversionServices DefaultConversionServices() {
  ConversionServices s;
  s.openPack = [](const std::string& path, uint32_t entries) -> std::unique_ptr<PackOutput> {
    auto writer = PackBegin(path, entries);
    // A pack PackBegin could not start surfaces to the job as nullptr, never as an adapter with a
    // null writer.
    if (!writer) return nullptr;
    return std::make_unique<PackFile>(std::move(writer));
  };
  s.makeImageRecord = [](const RawPicture& p, int qualityType) {
    PictureView view;
    view.pixels = p.pixels.data();
    view.width = p.width;
    view.height = p.height;
    // Bits per pixel from the channel count: 3 channels give 24, 4 give 32.
    view.bitsPerPixel = static_cast<int>(p.channels * 8);
    return MakeImageRecord(view, qualityType, static_cast<int16_t>(p.trim),
                           static_cast<int16_t>(p.virtualWidth),
                           static_cast<int16_t>(p.virtualHeight));
  };
  // Any percentage other than 40 also takes the 640 picture.
  s.makeChipRecord = [](int scalePercent) {
    // The 320 x 240 target at 40 %, the 640 x 480 one at 80 %.
    return MakeChipRecord(BuiltInChipPicture(scalePercent == 40 ? 320 : 640));
  };
  s.encodeSound = EncodeSound;
  return s;
}

}  // namespace ferrule
