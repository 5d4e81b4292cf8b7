// file_stream_posix.cpp: file streams through positioned reads (pread), with
// the blocks read most recently kept in memory.
//
// SDL's own file stream goes through stdio, which moves the file position
// with a system call for every seek, and a font face seeks before every read:
// opening the Korean face and drawing the menu made some 3,300 system calls
// that way. Here a seek only sets a number, and the many small reads that
// fall near each other (a glyph's outline, its metrics) are served from the
// blocks kept; a large read (a whole table) goes straight to its buffer. The
// same start makes fewer than a hundred reads.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "file_stream.h"

namespace {

constexpr Sint64 kBlockSize = 4 * 1024;
// A face's reads keep returning to a few places (its glyph index, the outline
// data, the metrics, the subroutines its outlines call), so 64 blocks are
// kept, the least recently used replaced first: at most 256 kB per open face.
constexpr std::size_t kBlocksKept = 64;

struct Block {
  std::vector<unsigned char> bytes;  // allocated when first filled
  Sint64 start = 0;
  Sint64 length = 0;  // 0: holds nothing
  std::uint64_t last_used = 0;
};

struct BlockReader {
  int fd = -1;
  Sint64 size = 0;
  Sint64 position = 0;
  std::array<Block, kBlocksKept> blocks;
  std::uint64_t uses = 0;
};

BlockReader& reader_of(SDL_RWops* stream) {
  return *static_cast<BlockReader*>(stream->hidden.unknown.data1);
}

// Reads up to length bytes at offset; fewer only at the end of the file or on
// an error. Returns the count read.
Sint64 read_at(int fd, Sint64 offset, unsigned char* into, Sint64 length) {
  Sint64 done = 0;
  while (done < length) {
    const ssize_t got = pread(fd, into + done, static_cast<size_t>(length - done),
                              static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += got;
  }
  return done;
}

Sint64 stream_size(SDL_RWops* stream) { return reader_of(stream).size; }

Sint64 stream_seek(SDL_RWops* stream, Sint64 offset, int whence) {
  BlockReader& reader = reader_of(stream);
  Sint64 base = 0;
  switch (whence) {
    case RW_SEEK_SET:
      base = 0;
      break;
    case RW_SEEK_CUR:
      base = reader.position;
      break;
    case RW_SEEK_END:
      base = reader.size;
      break;
    default:
      return SDL_SetError("unknown seek origin");
  }
  if ((offset > 0 && base > INT64_MAX - offset) || base + offset < 0) {
    return SDL_SetError("seek out of range");
  }
  reader.position = base + offset;
  return reader.position;
}

// The kept block holding offset, read in (in place of the least recently
// used one) when none does; nullptr when nothing can be read there.
const Block* block_at(BlockReader& reader, Sint64 offset) {
  Block* oldest = &reader.blocks.front();
  for (Block& block : reader.blocks) {
    if (block.length > 0 && offset >= block.start && offset < block.start + block.length) {
      block.last_used = ++reader.uses;
      return &block;
    }
    if (block.last_used < oldest->last_used) oldest = &block;
  }
  oldest->bytes.resize(kBlockSize);
  oldest->start = offset - offset % kBlockSize;
  oldest->length = read_at(reader.fd, oldest->start, oldest->bytes.data(), kBlockSize);
  oldest->last_used = ++reader.uses;
  if (oldest->length <= offset - oldest->start) {
    oldest->length = 0;
    return nullptr;
  }
  return oldest;
}

size_t stream_read(SDL_RWops* stream, void* into, size_t size, size_t count) {
  BlockReader& reader = reader_of(stream);
  if (size == 0 || count == 0 || reader.position >= reader.size) return 0;
  const Sint64 wanted = std::min(static_cast<Sint64>(std::min(count, SIZE_MAX / size) * size),
                                 reader.size - reader.position);
  auto* out = static_cast<unsigned char*>(into);
  Sint64 done = 0;
  if (wanted >= kBlockSize) {
    // A whole table: straight into the caller's buffer, nothing kept.
    done = read_at(reader.fd, reader.position, out, wanted);
  } else {
    while (done < wanted) {
      const Sint64 at = reader.position + done;
      const Block* block = block_at(reader, at);
      if (block == nullptr) break;
      const Sint64 from = at - block->start;
      const Sint64 take = std::min(wanted - done, block->length - from);
      if (take <= 0) break;
      std::memcpy(out + done, block->bytes.data() + from, static_cast<size_t>(take));
      done += take;
    }
  }
  reader.position += done;
  return static_cast<size_t>(done) / size;
}

size_t stream_write(SDL_RWops*, const void*, size_t, size_t) {
  SDL_SetError("read-only stream");
  return 0;
}

int stream_close(SDL_RWops* stream) {
  if (stream == nullptr) return 0;
  auto* reader = static_cast<BlockReader*>(stream->hidden.unknown.data1);
  const int status = reader != nullptr && close(reader->fd) != 0 ? -1 : 0;
  delete reader;
  SDL_FreeRW(stream);
  return status;
}

}  // namespace

SDL_RWops* open_file_stream(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    SDL_SetError("cannot open %s: %s", path.c_str(), std::strerror(errno));
    return nullptr;
  }
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    SDL_SetError("not a regular file: %s", path.c_str());
    return nullptr;
  }
  SDL_RWops* stream = SDL_AllocRW();
  if (stream == nullptr) {
    close(fd);
    return nullptr;
  }
  auto* reader = new BlockReader;
  reader->fd = fd;
  reader->size = static_cast<Sint64>(status.st_size);
  stream->size = stream_size;
  stream->seek = stream_seek;
  stream->read = stream_read;
  stream->write = stream_write;
  stream->close = stream_close;
  stream->type = SDL_RWOPS_UNKNOWN;
  stream->hidden.unknown.data1 = reader;
  return stream;
}
