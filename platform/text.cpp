#include "platform/text.h"

#include <array>
#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace platform {
namespace {

// iconv descriptors are not thread-safe: each thread keeps its own.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " + to);
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts `in`; on an input sequence it cannot take, `skip` says how many
    // input bytes to drop and `replacement` is written in their place.
    template <class Skip>
    std::string Run(std::string_view in, std::string_view replacement, Skip skip) {
        std::string out;
        out.reserve(in.size() * 2);
        char* src = const_cast<char*>(in.data());
        size_t src_left = in.size();
        char buf[1024];
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        while (src_left > 0) {
            char* dst = buf;
            size_t dst_left = sizeof buf;
            size_t r = iconv(cd_, &src, &src_left, &dst, &dst_left);
            out.append(buf, dst - buf);
            if (r == static_cast<size_t>(-1)) {
                if (errno == E2BIG) continue;
                // EILSEQ or EINVAL: an unconvertible or cut sequence.
                size_t n = skip(std::string_view(src, src_left));
                if (n == 0 || n > src_left) n = 1;
                src += n;
                src_left -= n;
                out.append(replacement);
                iconv(cd_, nullptr, nullptr, nullptr, nullptr);
            }
        }
        return out;
    }

private:
    iconv_t cd_;
};

size_t OneByte(std::string_view) { return 1; }

// Length of the UTF-8 sequence at the front of `s`, 1 for a stray byte.
size_t Utf8SequenceLength(std::string_view s) {
    unsigned char c = static_cast<unsigned char>(s[0]);
    size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (n > s.size()) return 1;
    for (size_t i = 1; i < n; ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 1;
    return n;
}

// A single-byte code page's bytes in UTF-8, each converted once by iconv;
// a byte the code page leaves undefined becomes U+FFFD.
using ByteTable = std::array<std::string, 256>;

ByteTable MakeByteTable(const char* codepage) {
    Converter c("UTF-8", codepage);
    ByteTable table;
    for (int byte = 0; byte < 256; ++byte) {
        const char b = static_cast<char>(byte);
        table[byte] = c.Run(std::string_view(&b, 1), "\xEF\xBF\xBD", OneByte);
    }
    return table;
}

std::string ThroughTable(const ByteTable& table, std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char b : bytes) out += table[static_cast<unsigned char>(b)];
    return out;
}

}  // namespace

std::string Cp1251ToUtf8(std::string_view cp1251) {
    static const ByteTable table = MakeByteTable("CP1251");
    return ThroughTable(table, cp1251);
}

std::string Utf8ToCp1251(std::string_view utf8) {
    thread_local Converter c("CP1251", "UTF-8");
    return c.Run(utf8, "?", Utf8SequenceLength);
}

std::string Cp866ToUtf8(std::string_view cp866) {
    static const ByteTable table = MakeByteTable("CP866");
    return ThroughTable(table, cp866);
}

}  // namespace platform
