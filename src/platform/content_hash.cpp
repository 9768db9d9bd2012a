#include "platform/content_hash.hpp"

// Where the library has its x86 dispatcher, this header renames the calls below to entry points
// that pick SSE2, AVX2 or AVX-512 by the processor at the first call, where the plain ones
// are built for SSE2 alone.
#if LOCTALY_XXH3_DISPATCH
#  include <xxh_x86dispatch.h>
#endif
#include <xxhash.h>

namespace loctaly::platform {

namespace {

Digest digestOf(const XXH128_hash_t& hash) {
  return Digest{hash.low64, hash.high64};
}

}  // namespace

ContentHash::ContentHash() : state_(XXH3_createState()) {
  restart();
}

ContentHash::~ContentHash() {
  (void)XXH3_freeState(state_);
}

void ContentHash::restart() {
  if (state_ != nullptr) {
    (void)XXH3_128bits_reset(state_);  // fails only for a null state
  }
}

void ContentHash::add(const char* bytes, std::size_t count) {
  if (state_ != nullptr) {
    (void)XXH3_128bits_update(state_, bytes, count);
  }
}

Digest ContentHash::digest() const {
  if (state_ == nullptr) {
    return of(nullptr, 0);
  }
  return digestOf(XXH3_128bits_digest(state_));
}

Digest ContentHash::of(const char* bytes, std::size_t count) {
  return digestOf(XXH3_128bits(bytes, count));
}

}  // namespace loctaly::platform
