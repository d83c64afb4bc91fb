// Writes the seeds of the General fuzz targets into the folder named on the command line: the
// project of every kind (GeneralFuzzModel.h) as a project file, as an XML project and, its
// diagram's drawables, as a clipboard record.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FuzzMetaModel.h"
#include "GeneralFuzzModel.h"
#include "diagram/ClipboardRecord.h"

namespace {

using namespace zarn;

// Creates missing parent folders first, because an ofstream makes the file but not the folders
// above it. An existing file of that name is overwritten.
void Save(const std::filesystem::path& path, const void* data, std::size_t size) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(static_cast<const char*>(data),
                                              static_cast<std::streamsize>(size));
}

// Takes the first diagram among the root's direct children and records all of its children as the
// entries; a diagram nested deeper is not found.
std::vector<unsigned char> ClipboardOf(CInstance& root) {
  CDiagram* diagram = nullptr;
  for (POSITION position = root.GetHeadPosition(); position && !diagram;)
    diagram = CDiagram::From(root.GetNextChild(position));
  Check(diagram != nullptr);
  std::vector<CDrawable*> entries;
  for (POSITION position = diagram->GetHeadPosition(); position;)
    entries.push_back(CDrawable::From(diagram->GetNextChild(position)));
  return WriteClipboardRecord(*diagram, entries);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS_FOLDER\n", argv[0]);
    return 2;
  }
  // Resolved before any later change of working directory, so a relative argument keeps its
  // meaning.
  const std::filesystem::path out = std::filesystem::absolute(argv[1]);
  // A writable array, since mkdtemp replaces the X's in place; from then on it holds the folder's
  // real name.
  char pattern[] = "/tmp/zarn-fuzz-seeds-XXXXXX";
  Check(::mkdtemp(pattern) != nullptr);
  GeneralFuzzModel model;
  std::unique_ptr<CInstance> root = MakeEveryKindProject(model, pattern);
  std::vector<unsigned char> project, record;
  std::string xml;
  // The buffers are declared outside and captured by reference, so they outlive the work and are
  // saved only once it returned ERR_NONE.
  Check(RunProjectFileWork([&] {
          project = ProjectFileBytes(*root, std::string(pattern) + "/every-kind.zarn");
          xml = ProjectXmlText(*root);
          record = ClipboardOf(*root);
        }) == ERR_NONE);
  Save(out / "general-projectfile" / "every-kind", project.data(), project.size());
  Save(out / "general-xmlproject" / "every-kind", xml.data(), xml.size());
  Save(out / "general-clipboardrecord" / "every-kind", record.data(), record.size());
  // Save has created this folder by now, and current_path throws on a missing one.
  std::filesystem::current_path(out);
  std::filesystem::remove_all(pattern);
  return 0;
}
