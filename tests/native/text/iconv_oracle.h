// glibc's iconv as the reference for code page 932: it agrees byte for byte with Windows,
// ICU and nkf on Japanese text. nkf for code page 51932, which glibc lacks (its EUC-JP-MS
// puts rows 85 to 94 in the private-use area).
#pragma once
#include <gtest/gtest.h>
#include <iconv.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

class Iconv {
public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Iconv() { if (ok()) iconv_close(cd_); }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // The whole input converted, or nothing when any of it has no mapping.
  std::optional<std::string> operator()(const std::string& in) const {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string out(in.size() * 4 + 16, '\0');
    char* inp = const_cast<char*>(in.data());
    std::size_t inleft = in.size();
    char* outp = out.data();
    std::size_t outleft = out.size();
    const std::size_t r = iconv(cd_, &inp, &inleft, &outp, &outleft);
    if (r == static_cast<std::size_t>(-1) || inleft != 0) return std::nullopt;
    out.resize(out.size() - outleft);
    return out;
  }

private:
  iconv_t cd_;
};

inline std::string Utf16Bytes(const std::u16string& s) {
  std::string b;
  for (const char16_t u : s) { b.push_back(static_cast<char>(u & 0xFF)); b.push_back(static_cast<char>(u >> 8)); }
  return b;
}
inline std::u16string FromUtf16Bytes(const std::string& b) {
  std::u16string s;
  for (std::size_t i = 0; i + 1 < b.size(); i += 2)
    s.push_back(static_cast<char16_t>(static_cast<unsigned char>(b[i]) | (static_cast<unsigned char>(b[i + 1]) << 8)));
  return s;
}

// nkf's output for the bytes, through a file; nothing when nkf cannot run.
inline std::optional<std::string> Nkf(const std::string& options, const std::string& in) {
  // A name of its own: the 64-bit and 32-bit runs of a test may be under way at once.
  std::string path = ::testing::TempDir() + "recitara_nkf_XXXXXX";
  const int fd = mkstemp(path.data());
  if (fd < 0) return std::nullopt;
  close(fd);
  std::ofstream(path, std::ios::binary) << in;
  FILE* p = popen(("nkf " + options + " " + path).c_str(), "r");
  if (!p) return std::nullopt;
  std::string out;
  char buf[65536];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  std::remove(path.c_str());
  if (pclose(p) != 0) return std::nullopt;
  return out;
}
