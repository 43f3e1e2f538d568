// The benchmark's test files: random bytes with or without the header, a sparse file, a drawing
// laid out as the drawing program saves one, a folder of small drawings.
#include "test_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::bench {
namespace {

constexpr std::string_view kHeader =
    "%!PS-Adobe-3.0\r\n%%Creator: Adobe Illustrator(R) 24.0\r\n%%AI8_CreatorVersion: 24.1.2\r\n"
    "%%For: (bench) ()\r\n%%Title: (bench.ai)\r\n";

// Pseudo-random bytes, the same on every run.
class Noise {
 public:
  void Append(std::string& out, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      state_ ^= state_ << 13;
      state_ ^= state_ >> 7;
      state_ ^= state_ << 17;
      out.push_back(static_cast<char>(state_ >> 56));
    }
  }

 private:
  std::uint64_t state_ = 0x2545F4914F6CDD1Du;
};

}  // namespace

void MakeFile(const char* path, std::size_t size, long long header_at) {
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Fail(std::string("cannot create ") + path);
  std::vector<std::uint64_t> block(1 << 17);
  std::uint64_t state = 0x9E3779B97F4A7C15u;
  std::size_t written = 0;
  while (written < size) {
    for (auto& word : block) {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      word = state;
    }
    auto* bytes = reinterpret_cast<char*>(block.data());
    const std::size_t count = std::min(size - written, block.size() * sizeof(std::uint64_t));
    if (header_at >= 0) {
      const auto at = static_cast<std::size_t>(header_at);
      for (std::size_t i = 0; i < kHeader.size(); ++i) {
        if (at + i >= written && at + i < written + count) bytes[at + i - written] = kHeader[i];
      }
    }
    if (::write(fd, bytes, count) != static_cast<ssize_t>(count)) Fail("write failed");
    written += count;
  }
  ::close(fd);
}

// Writes a sparse file of `size` bytes that starts with the header: only its first page is on the
// disk, the rest reads as zeros.
void MakeSparse(const char* path, std::size_t size) {
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Fail(std::string("cannot create ") + path);
  if (::write(fd, kHeader.data(), kHeader.size()) != static_cast<ssize_t>(kHeader.size()) ||
      ::ftruncate(fd, static_cast<off_t>(size)) != 0) {
    Fail(std::string("cannot write ") + path);
  }
  ::close(fd);
}

void MakeDrawing(const char* path) {
  Noise noise;
  std::string out = "%PDF-1.5\r%\xE2\xE3\xCF\xD3\r\n";
  std::vector<std::size_t> offsets;
  auto object = [&](const std::string& body) {
    offsets.push_back(out.size());
    out += std::to_string(offsets.size()) + " 0 obj\r" + body + "\rendobj\r";
  };
  auto stream = [](const std::string& dictionary, const std::string& data) {
    return "<<" + dictionary + "/Length " + std::to_string(data.size()) + ">>stream\r\n" + data +
           "\r\nendstream";
  };
  constexpr int kPrivateBlocks = 13;

  std::string xmp =
      "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n <rdf:RDF "
      "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
      "  <rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" "
      "xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
      "   <dc:format>application/pdf</dc:format>\n"
      "   <xmp:CreatorTool>Adobe Illustrator 24.1 (Windows)</xmp:CreatorTool>\n"
      "   <xmp:CreateDate>2020-05-13T13:21:04+02:00</xmp:CreateDate>\n"
      "   <xmpMM:History xmlns:xmpMM=\"http://ns.adobe.com/xap/1.0/mm/\"><rdf:Seq>\n";
  for (int i = 0; xmp.size() < 44000; ++i) {
    xmp += "    <rdf:li rdf:parseType=\"Resource\"><stEvt:action xmlns:stEvt=\"http://ns.adobe.com/"
           "xap/1.0/sType/ResourceEvent#\">saved</stEvt:action><stEvt:instanceID>xmp.iid:" +
           std::to_string(100000 + i) + "</stEvt:instanceID></rdf:li>\n";
  }
  xmp += "   </rdf:Seq></xmpMM:History>\n  </rdf:Description>\n </rdf:RDF>\n</x:xmpmeta>\n"
         "<?xpacket end=\"w\"?>";

  std::string content;
  noise.Append(content, 480000);
  std::string header(kHeader);
  header += "%%CreationDate: 5/13/2020 1:21 PM\r\n%%Canvassize: 16383\r\n"
            "%%BoundingBox: 0 -842 595 0\r\n%%DocumentProcessColors: Cyan Magenta Yellow Black\r\n"
            "%%EndComments\r\n%%BeginProlog\r\n%%EndProlog\r\n%%BeginSetup\r\n%%EndSetup\r\n";
  std::string private_dictionary = "/AIMetaData 7 0 R";
  for (int i = 1; i <= kPrivateBlocks; ++i) {
    private_dictionary += "/AIPrivateData" + std::to_string(i) + " " + std::to_string(7 + i) +
                          " 0 R";
  }

  object("<</Metadata 2 0 R/Pages 3 0 R/Type/Catalog>>");
  object(stream("/Subtype/XML/Type/Metadata", xmp));
  object("<</Count 1/Kids[4 0 R]/Type/Pages>>");
  object("<</ArtBox[0 0 595 842]/Contents 5 0 R/MediaBox[0 0 595 842]/Parent 3 0 R"
         "/PieceInfo<</Illustrator 6 0 R>>/Resources<<>>/Type/Page>>");
  object(stream("/Filter/FlateDecode", content));
  object("<</LastModified(D:20200513132105+02'00')/Private<<" + private_dictionary +
         "/ContainerVersion 12/CreatorVersion 24/NumBlock " + std::to_string(kPrivateBlocks) +
         "/RoundtripStreamType 2/RoundtripVersion 24>>>>");
  object(stream("", header));
  for (int i = 0; i < kPrivateBlocks; ++i) {
    std::string block;
    noise.Append(block, 65589);
    object(stream("", block));
  }
  object("<</CreationDate(D:20200513132104+02'00')/Creator(Adobe Illustrator 24.1 (Windows))"
         "/ModDate(D:20200513132105+02'00')/Producer(Adobe PDF library 15.00)/Title(Untitled-1)>>");

  const std::size_t xref = out.size();
  out += "xref\r\n0 " + std::to_string(offsets.size() + 1) + "\r\n0000000000 65535 f\r\n";
  for (const std::size_t offset : offsets) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n\r\n", offset);
    out += entry;
  }
  out += "trailer\r\n<</Size " + std::to_string(offsets.size() + 1) + "/Root 1 0 R/Info " +
         std::to_string(offsets.size()) + " 0 R>>\r\nstartxref\r\n" + std::to_string(xref) +
         "\r\n%%EOF\r\n";

  const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Fail(std::string("cannot create ") + path);
  if (::write(fd, out.data(), out.size()) != static_cast<ssize_t>(out.size())) Fail("write failed");
  ::close(fd);
}

void MakeFolder(const std::string& folder, int count) {
  ::mkdir(folder.c_str(), 0755);
  for (int i = 0; i < count; ++i) {
    const std::string sub = folder + "/" + std::to_string(1000 + i / 100);
    if (i % 100 == 0) ::mkdir(sub.c_str(), 0755);
    const std::string path = sub + "/" + std::to_string(100000 + i) + ".ai";
    std::string content(kHeader);
    content += std::string(static_cast<std::size_t>(200 + i % 300), 'x');
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size())) {
      Fail("cannot write " + path);
    }
    ::close(fd);
  }
}

void MakeTree(const std::string& folder, int count, std::size_t smallest, std::size_t largest) {
  ::mkdir(folder.c_str(), 0755);
  std::minstd_rand sizes(25);
  std::string content;
  for (int i = 0; i < count; ++i) {
    const std::string sub = folder + "/" + std::to_string(1000 + i / 100);
    if (i % 100 == 0) ::mkdir(sub.c_str(), 0755);
    const std::string path = sub + "/" + std::to_string(100000 + i) + (i % 2 == 0 ? ".ai" : ".eps");
    const std::size_t size = smallest + sizes() % (largest - smallest + 1);
    content.assign(kHeader);
    content.resize(std::max(size, kHeader.size()), 'x');
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size())) {
      Fail("cannot write " + path);
    }
    ::close(fd);
  }
}

}  // namespace orvanta::bench
