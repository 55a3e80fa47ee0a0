#pragma once

#include <cstdint>

namespace clap_abi
{
// read returns the number of bytes read, 0 at the end of the stream and -1 on error;
// write returns the number of bytes written or -1. Either may move fewer bytes than asked.
struct clap_istream
{
    void* ctx;
    int64_t (*read) (const clap_istream* stream, void* buffer, uint64_t size);
};

struct clap_ostream
{
    void* ctx;
    int64_t (*write) (const clap_ostream* stream, const void* buffer, uint64_t size);
};

static_assert (sizeof (clap_istream) == 16 && sizeof (clap_ostream) == 16);
} // namespace clap_abi
