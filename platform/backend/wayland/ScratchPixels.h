#pragma once

#include <cstddef>

#include "platform/gfx/Bitmap.h"

namespace backend {

// The pixels lent for drawing a band before it goes to a window's tiles. A large paint's go
// back to the system as soon as the paint is over, in memory of their own (the heap would keep
// them), so that the first picture's full-width bands do not stay for the rest of the run.
class ScratchPixels {
 public:
  ScratchPixels() = default;
  ~ScratchPixels();
  ScratchPixels(const ScratchPixels&) = delete;
  ScratchPixels& operator=(const ScratchPixels&) = delete;

  // At least count pixels, what they held not kept. Throws Exception without memory.
  gfx::Pixel* Take(std::size_t count);
  gfx::Pixel* Pixels() const { return pixels_; }  // as last taken; null once released
  // The paint is over: keeps no more than a small band's.
  void Release();

 private:
  gfx::Pixel* pixels_ = nullptr;
  std::size_t bytes_ = 0;
};

}  // namespace backend
