/*
 * Tests how serve_asset picks and decodes an embedded file. Each test compresses short texts with
 * Brotli, puts them into a fixture that acts as the asset table, and checks the served path, body
 * and type, or the "not found" answer.
 */
#include <korvan/assets.hpp>

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

std::vector<unsigned char> brotli(const std::string &text) {
  std::size_t size = BrotliEncoderMaxCompressedSize(text.size()) + 16;
  std::vector<unsigned char> out(size);
  // size goes in as the capacity of the buffer and comes back as the compressed length, to which
  // the buffer is then cut.
  BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, text.size(),
                        reinterpret_cast<const std::uint8_t *>(text.data()), &size, out.data());
  out.resize(size);
  return out;
}

// A small table like the generated one; lookups go through a map here.
struct fixture {
  // Owns the compressed bytes that entries point into, so it must stay unchanged while the table
  // is in use.
  std::map<std::string, std::vector<unsigned char>, std::less<>> data;
  std::vector<korvan::embedded_asset> entries;

  explicit fixture(std::map<std::string, std::vector<unsigned char>, std::less<>> d) : data(std::move(d)) {
    for (const auto &[path, bytes] : data) {
      entries.push_back({path, bytes.data(), bytes.size()});
    }
    // find is a plain function without an object, so it reaches the entries through this pointer.
    // The latest fixture made is the one searched, which is why each test makes just one.
    current = this;
  }
  static const korvan::embedded_asset *find(std::string_view path) noexcept {
    for (const auto &e : current->entries) {
      if (e.path == path) {
        return &e;
      }
    }
    return nullptr;
  }
  [[nodiscard]] korvan::asset_table table() const { return {&fixture::find, entries.data(), entries.size()}; }
  static inline fixture *current = nullptr;
};

TEST(ServeAsset, TriesThePathThenHtmlThenIndexThenThePage) {
  fixture f({{"/index.html", brotli("page")},
             {"/about.html", brotli("about")},
             {"/docs/index.html", brotli("docs")},
             {"/assets/app.js", brotli("js")}});
  const auto table = f.table();
  struct row {
    const char *request;
    const char *served_path;
    const char *body;
    const char *mime;
  };
  // Each row stops at a different step: "/about" has no entry of its own and gets "/about.html";
  // "/docs" has neither that nor "/docs.html" and gets "/docs/index.html". The last row shows that
  // query and fragment play no part in the lookup.
  const row rows[] = {
      {"/assets/app.js", "/assets/app.js", "js", "text/javascript"},
      {"/about", "/about.html", "about", "text/html"},
      {"/docs", "/docs/index.html", "docs", "text/html"},
      {"/", "/index.html", "page", "text/html"},
      {"/deep/link/to/a/view", "/index.html", "page", "text/html"}, // a deep link gets the page
      {"/index.html?tab=kaala#learn", "/index.html", "page", "text/html"},
  };
  for (const auto &r : rows) {
    const auto served = korvan::serve_asset(table, r.request);
    ASSERT_TRUE(served.ok()) << r.request;
    EXPECT_EQ(served.value().path, r.served_path) << r.request;
    EXPECT_EQ(std::string(served.value().body.begin(), served.value().body.end()), r.body) << r.request;
    EXPECT_EQ(served.value().mime, r.mime) << r.request;
  }
}

TEST(ServeAsset, AnswersNotFoundWhenAllFailOrTheDataDoesNotDecode) {
  // The text is 5004 bytes long; half of its compressed form is a stream that starts well and ends
  // too early, unlike "/broken.js", which is four arbitrary bytes.
  auto truncated = brotli(std::string(5000, 'x') + "tail");
  truncated.resize(truncated.size() / 2);
  fixture f({{"/broken.js", {0xde, 0xad, 0xbe, 0xef}}, {"/half.css", truncated}, {"/ok.css", brotli("ok")}});
  const auto table = f.table();
  for (const char *path : {"/broken.js", "/half.css", "/missing"}) { // no /index.html to fall back on
    const auto served = korvan::serve_asset(table, path);
    ASSERT_FALSE(served.ok()) << path;
    EXPECT_EQ(served.message(), "not found") << path;
  }
  // A sound entry in the same table is still served, so the failures above come from the data and
  // not from the lookup.
  EXPECT_TRUE(korvan::serve_asset(table, "/ok.css").ok());
}

} // namespace
