// Opening a project: loading it and building the element tree against the fixture master file,
// beside libxml2's own parse of the same file into its tree. Projects of 2, 20 and 200 MB are
// generated at run time in a temporary folder, in two shapes: flat (many sibling e-mail
// elements) and deep (repeated reports, each holding a chain of nested elements 200 levels
// deep). Besides the time, each run measures the peak memory growth of one load in a child
// process: ours (load plus tree build) and libxml2's tree, and their ratio.
#include <benchmark/benchmark.h>

#include <libxml/parser.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>
#include <string>

#include "editor/Unit2.h"
#include "platform/framework/Forms.h"

namespace fs = std::filesystem;

namespace {

const std::string MasterFile = std::string(QUENLOW_SOURCE_DIR) + "/tests/fixtures/editor/rules.mf";

enum TShape { shFlat, shDeep };

const fs::path& TempFolder() {
  static const fs::path folder = [] {
    fs::path p = fs::temp_directory_path() / ("quenlow-project-bench-" + std::to_string(::getpid()));
    fs::create_directories(p);
    static char removeAtExit[4096];
    std::snprintf(removeAtExit, sizeof removeAtExit, "%s", p.c_str());
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(removeAtExit, ec);
    });
    return p;
  }();
  return folder;
}

// Everything of the master file once, so the build finds what it looks for.
const char* const Head =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ComparisonProject>\r\n"
    "<Connections>\r\n<litem>\r\n<Side>A</Side>\r\n<Connect>Sales</Connect>\r\n</litem>\r\n"
    "<litem>\r\n<Side>B</Side>\r\n<Connect>Test</Connect>\r\n</litem>\r\n</Connections>\r\n"
    "<Structure>\r\n<SchemaA>dbo</SchemaA>\r\n</Structure>\r\n"
    "<Data>\r\n<Tables>*</Tables>\r\n<Filter>x &gt; 1</Filter>\r\n</Data>\r\n";
const char* const Tail =
    "<Options>\r\n<General>\r\n<ErrorMode>0</ErrorMode>\r\n</General>\r\n<Logging>\r\n"
    "<LogFile>run.log</LogFile>\r\n</Logging>\r\n</Options>\r\n"
    "<RandomFiles>\r\n<CFGRANDOMFILE ID=\"1\" DIR=\"/tmp\">diff_*.tmp</CFGRANDOMFILE>\r\n</RandomFiles>\r\n"
    "</ComparisonProject>\r\n";

std::string Report(const std::string& n, int Depth) {
  std::string s = "<Report>\r\n<Name>Detailed Comparison Report</Name>\r\n<OutputType>HTML</OutputType>\r\n";
  s += "<Filename>report-" + n + ".html</Filename>\r\n";
  s += "<StatusFilters>\r\n<ShowIdentical>True</ShowIdentical>\r\n</StatusFilters>\r\n";
  s += "<DetailFilters>\r\n<ShowColumns>True</ShowColumns>\r\n</DetailFilters>\r\n";
  s += "<StructureSetup>\r\n<IncludeScripts>True</IncludeScripts>\r\n</StructureSetup>\r\n";
  s += "<DataSetup>\r\n<RowDelimiter>{CR}{LF}</RowDelimiter>\r\n";
  for (int d = 0; d < Depth; ++d) s += "<Level>\r\n";
  s += "<Value>" + n + "</Value>\r\n";
  for (int d = 0; d < Depth; ++d) s += "</Level>\r\n";
  s += "</DataSetup>\r\n</Report>\r\n";
  return s;
}

const std::string& ProjectFile(TShape Shape, size_t MB) {
  static std::map<std::pair<int, size_t>, std::string> files;
  std::string& path = files[{Shape, MB}];
  if (!path.empty()) return path;
  path = (TempFolder() / ((Shape == shFlat ? "flat-" : "deep-") + std::to_string(MB) + "mb.onx")).string();
  const size_t size = MB * 1024 * 1024;
  std::ofstream out(path, std::ios::binary);
  std::string s = Head;
  size_t written = 0;
  auto flush = [&] {
    out << s;
    written += s.size();
    s.clear();
  };
  if (Shape == shFlat) {
    s += "<Reports>\r\n" + Report("0", 0) + "</Reports>\r\n<Emails>\r\n";
    for (size_t i = 0; written + s.size() < size; ++i) {
      std::string n = std::to_string(i);
      s += "<Email>\r\n<Host>smtp" + n + ".example.org</Host>\r\n<Port>25</Port>\r\n<To>user" + n +
           "@example.org</To>\r\n</Email>\r\n";
      if (s.size() > (1 << 20)) flush();
    }
    s += "<MailServer>\r\n<Timeout>30</Timeout>\r\n</MailServer>\r\n</Emails>\r\n";
  } else {
    s += "<Reports>\r\n";
    for (size_t i = 0; written + s.size() < size; ++i) {
      s += Report(std::to_string(i), 200);
      if (s.size() > (1 << 20)) flush();
    }
    s += "</Reports>\r\n<Emails>\r\n<Email>\r\n<Host>smtp.example.org</Host>\r\n</Email>\r\n</Emails>\r\n";
  }
  s += Tail;
  flush();
  return path;
}

// What a project open costs: the master and descriptions are loaded already.
struct TOpen {
  TForm2 Form{nullptr};
  TOpen() { Form.LoadMasterFile(MasterFile); }
  void Run(const std::string& Project) {
    Form.LoadProjectFile(Project);
    Form.BuildElementTree();
    if (Form.TreeView1->GetItems()->GetCount() == 0) std::abort();
  }
};

long StatusKB(const char* Field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(Field, 0) == 0) return std::atol(line.c_str() + std::strlen(Field) + 1);
  return -1;
}

// Runs Prepare and then Work in a child process and gives the growth of the peak resident size
// during Work, in MB.
double PeakGrowthMB(const std::function<void()>& Prepare, const std::function<void()>& Work) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    try {
      Prepare();
      // Heap the parent freed is still resident here: give it back, so what Work takes shows.
      ::malloc_trim(0);
      { std::ofstream("/proc/self/clear_refs") << "5"; }  // the peak starts at the current size
      long before = StatusKB("VmRSS:");
      Work();
      long growth = StatusKB("VmHWM:") - before;
      (void)!::write(fds[1], &growth, sizeof growth);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "memory measurement failed: %s\n", e.what());
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  long growth = -1;
  if (::read(fds[0], &growth, sizeof growth) != sizeof growth) growth = -1;
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return static_cast<double>(growth) / 1024.0;
}

std::string FileBytes(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// libxml2 parses from memory: the file's bytes are read beforehand and not counted.
xmlDocPtr LibxmlParse(const std::string& Bytes) {
  return xmlReadMemory(Bytes.data(), static_cast<int>(Bytes.size()), "project.onx", nullptr, XML_PARSE_NONET);
}

double LibxmlTreeMB(const std::string& Path) {
  std::string bytes;
  return PeakGrowthMB(
      [&] {
        xmlInitParser();
        bytes = FileBytes(Path);
      },
      [&] {
        xmlDocPtr doc = LibxmlParse(bytes);
        if (!doc) std::abort();
        xmlFreeDoc(doc);
      });
}

void BM_LibxmlParse(benchmark::State& State) {
  const std::string& path = ProjectFile(static_cast<TShape>(State.range(0)), static_cast<size_t>(State.range(1)));
  xmlInitParser();
  const std::string bytes = FileBytes(path);
  xmlFreeDoc(LibxmlParse(bytes));  // the heap grows once, outside the timing
  for (auto _ : State) {
    xmlDocPtr doc = LibxmlParse(bytes);
    if (!doc) std::abort();
    xmlFreeDoc(doc);
  }
  State.counters["tree_MB"] = LibxmlTreeMB(path);
  State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * bytes.size()));
}

// The document alone, without the element tree.
void BM_Load(benchmark::State& State) {
  const std::string& path = ProjectFile(static_cast<TShape>(State.range(0)), static_cast<size_t>(State.range(1)));
  TXMLDocument().LoadFromFile(path);
  for (auto _ : State) {
    TXMLDocument doc;
    doc.LoadFromFile(path);
    benchmark::DoNotOptimize(doc.GetDocumentElement());
  }
  State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * fs::file_size(path)));
}

void BM_LoadAndBuildTree(benchmark::State& State) {
  const std::string& path = ProjectFile(static_cast<TShape>(State.range(0)), static_cast<size_t>(State.range(1)));
  TOpen().Run(path);
  for (auto _ : State) {
    State.PauseTiming();
    auto open = std::make_unique<TOpen>();
    State.ResumeTiming();
    open->Run(path);
    State.PauseTiming();
    open.reset();
    State.ResumeTiming();
  }
  std::unique_ptr<TOpen> child;
  double peak = PeakGrowthMB([&] { child = std::make_unique<TOpen>(); }, [&] { child->Run(path); });
  double tree = LibxmlTreeMB(path);
  State.counters["peak_MB"] = peak;
  State.counters["libxml_tree_MB"] = tree;
  State.counters["peak_ratio"] = tree > 0 ? peak / tree : 0;
  State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * fs::file_size(path)));
}

// Each size and shape: libxml2's parse, then ours, side by side.
const bool Registered = [] {
  // Freed memory stays in the heap, so every run after the first finds its pages in place and
  // no run pays the system for fresh pages: what is timed is parsing and building.
  ::mallopt(M_MMAP_THRESHOLD, 1 << 30);
  ::mallopt(M_TRIM_THRESHOLD, 1 << 30);
  for (int shape : {shFlat, shDeep})
    for (int mb : {2, 20, 200}) {
      std::string name = std::string(shape == shFlat ? "flat/" : "deep/") + std::to_string(mb) + "MB";
      benchmark::RegisterBenchmark(("LibxmlParse/" + name).c_str(), BM_LibxmlParse)
          ->Args({shape, mb})->Unit(benchmark::kMillisecond)->MinTime(2.0);
      benchmark::RegisterBenchmark(("Load/" + name).c_str(), BM_Load)
          ->Args({shape, mb})->Unit(benchmark::kMillisecond)->MinTime(2.0);
      benchmark::RegisterBenchmark(("LoadAndBuildTree/" + name).c_str(), BM_LoadAndBuildTree)
          ->Args({shape, mb})->Unit(benchmark::kMillisecond)->MinTime(2.0);
    }
  return true;
}();

}  // namespace
