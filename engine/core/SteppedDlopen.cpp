/*
 * Plans a dlopen as small steps and carries them out. The plan starts from the requested library,
 * reads the names it needs straight from its ELF file, finds them on the search paths and lists
 * each after its own dependencies. SteppedDlopen then opens the listed paths one by one and the
 * library itself last. A dependency that is not found is left out of the plan, and a file that
 * cannot be parsed is still listed, only without its dependencies.
 */
#include "engine/core/SteppedDlopen.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <thread>

namespace engine {
namespace {

namespace fs = std::filesystem;

struct Needs {
    std::vector<std::string> libraries;  // DT_NEEDED
    std::vector<std::string> runPath;    // DT_RUNPATH, or DT_RPATH without one
};

// pread takes its own offset, so callers can jump about the file; a short read counts as a
// failure.
bool ReadAt(int fd, void* into, std::size_t size, std::uint64_t offset) {
    return ::pread(fd, into, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
}

// Splits a colon-separated path and fills in the library's folder: "$ORIGIN/lib:/opt/x" with
// origin /app gives /app/lib and /opt/x.
std::vector<std::string> SplitPath(const std::string& list, const fs::path& origin) {
    std::vector<std::string> dirs;
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        std::string dir = list.substr(start, end - start);
        for (const char* token : {"$ORIGIN", "${ORIGIN}"})
            for (std::size_t at; (at = dir.find(token)) != std::string::npos;)
                dir.replace(at, std::strlen(token), origin.string());
        // Other tokens, such as $LIB, are not expanded here, so an entry that still holds a '$' is
        // dropped and not searched under a wrong name.
        if (!dir.empty() && dir.find('$') == std::string::npos) dirs.push_back(dir);
        start = end + 1;
    }
    return dirs;
}

// What a 64-bit ELF library needs, read from its dynamic section.
std::optional<Needs> ReadNeeds(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    Elf64_Ehdr header;
    if (!ReadAt(fd, &header, sizeof header, 0) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_phentsize != sizeof(Elf64_Phdr))
        return std::nullopt;
    // The headers are read as one array, which is why e_phentsize had to match the struct's size.
    std::vector<Elf64_Phdr> segments(header.e_phnum);
    if (!ReadAt(fd, segments.data(), segments.size() * sizeof(Elf64_Phdr), header.e_phoff)) return std::nullopt;

    std::vector<Elf64_Dyn> dynamic;
    for (const auto& segment : segments)
        if (segment.p_type == PT_DYNAMIC) {
            dynamic.resize(segment.p_filesz / sizeof(Elf64_Dyn));
            if (!ReadAt(fd, dynamic.data(), dynamic.size() * sizeof(Elf64_Dyn), segment.p_offset)) return std::nullopt;
        }
    // Names in the dynamic section are offsets into a string table, and DT_STRTAB gives that
    // table's virtual address, not its place in the file. The table must be located before an
    // entry can become text.
    std::uint64_t tableAddress = 0, tableSize = 0;
    for (const auto& entry : dynamic) {
        if (entry.d_tag == DT_STRTAB) tableAddress = entry.d_un.d_ptr;
        if (entry.d_tag == DT_STRSZ) tableSize = entry.d_un.d_val;
    }
    // The string table's file offset, from the loadable segment that holds its address.
    std::optional<std::uint64_t> tableOffset;
    // For example, address 0x1400 in a segment mapped at 0x1000 from file offset 0x200 lies at
    // 0x600 in the file.
    for (const auto& segment : segments)
        if (segment.p_type == PT_LOAD && tableAddress >= segment.p_vaddr &&
            tableAddress + tableSize <= segment.p_vaddr + segment.p_filesz)
            tableOffset = tableAddress - segment.p_vaddr + segment.p_offset;
    if (!tableOffset || tableSize == 0) return std::nullopt;
    std::string table(tableSize, '\0');
    if (!ReadAt(fd, table.data(), table.size(), *tableOffset)) return std::nullopt;
    // An offset outside the table gives an empty string, and the string's own terminator ends a
    // last name that lacks one.
    auto text = [&](std::uint64_t at) { return at < table.size() ? std::string(table.c_str() + at) : std::string(); };

    Needs needs;
    // Both are collected before choosing, because DT_RUNPATH wins whichever of the two comes
    // first.
    std::string runPath, rPath;
    for (const auto& entry : dynamic) {
        if (entry.d_tag == DT_NEEDED) needs.libraries.push_back(text(entry.d_un.d_val));
        if (entry.d_tag == DT_RUNPATH) runPath = text(entry.d_un.d_val);
        if (entry.d_tag == DT_RPATH) rPath = text(entry.d_un.d_val);
    }
    needs.runPath = SplitPath(runPath.empty() ? rPath : runPath, fs::path(path).parent_path());
    return needs;
}

// The program's own search path: its run path, LD_LIBRARY_PATH and the system folders.
std::vector<std::string> ProgramSearchPath() {
    std::vector<std::string> dirs;
    void* program = ::dlopen(nullptr, RTLD_LAZY);
    Dl_serinfo size;
    if (program && ::dlinfo(program, RTLD_DI_SERINFOSIZE, &size) == 0) {
        // dlinfo is called twice, first for the size and then to fill the buffer, which must start
        // with the size and count from the first call. max_align_t elements align it for
        // Dl_serinfo, and the extra one makes up for the division rounding down.
        std::vector<std::max_align_t> storage(size.dls_size / sizeof(std::max_align_t) + 1);
        auto* info = reinterpret_cast<Dl_serinfo*>(storage.data());
        *info = size;
        if (::dlinfo(program, RTLD_DI_SERINFO, info) == 0)
            for (unsigned i = 0; i < info->dls_cnt; ++i) dirs.emplace_back(info->dls_serpath[i].dls_name);
    }
    return dirs;
}

bool Loaded(const std::string& soname) {
    // RTLD_NOLOAD only looks the library up, but a hit still adds a reference, which dlclose gives
    // back.
    void* handle = ::dlopen(soname.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle) ::dlclose(handle);
    return handle != nullptr;
}

// Walks the dependencies depth first and records each path after those it needs. If A needs B and
// C, and B needs C, the order is C, B, A.
class Planner {
public:
    explicit Planner(std::vector<std::string> searchPath) : searchPath_(std::move(searchPath)) {}

    // Adds the libraries under `path` that are not loaded yet, then `path` itself.
    void Visit(const std::string& path) {
        if (auto needs = ReadNeeds(path))
            for (const auto& library : needs->libraries) {
                // The name is marked before the visit, so a cycle of dependencies ends and a
                // library shared by several is followed once.
                if (!seen_.insert(library).second || Loaded(library)) continue;
                if (auto found = Find(library, needs->runPath)) Visit(*found);
            }
        order_.push_back(path);
    }

    std::optional<std::string> Find(const std::string& library, const std::vector<std::string>& runPath) const {
        // The loader takes a name with a slash as a path, not as something to search for.
        if (library.find('/') != std::string::npos) return std::nullopt;
        // The needing library's own run path goes before the program's.
        for (const auto* dirs : {&runPath, &searchPath_})
            for (const auto& dir : *dirs) {
                std::string candidate = dir + "/" + library;
                if (::access(candidate.c_str(), R_OK) == 0) return candidate;
            }
        return std::nullopt;
    }

    std::vector<std::string>& Order() { return order_; }

private:
    std::vector<std::string> searchPath_;
    std::set<std::string> seen_;
    std::vector<std::string> order_;
};

}  // namespace

std::vector<std::string> SteppedDlopenOrder(const std::string& soname) {
    Planner planner(ProgramSearchPath());
    auto path = planner.Find(soname, {});
    // With the library already loaded there is nothing to split up, and the final dlopen just
    // returns its handle.
    if (!path || Loaded(soname)) return {};
    planner.Visit(*path);
    planner.Order().pop_back();  // the library itself is opened by its name
    return std::move(planner.Order());
}

void* SteppedDlopen(const std::string& soname) {
    // Each step's handle is kept: the libraries stay for the final one, which needs them.
    for (const auto& path : SteppedDlopenOrder(soname)) {
        ::dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
        // The lock is not fair: taken again at once, a thread woken to take it would lose.
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    // Runs even after an empty plan or a failed step, so this result alone tells whether the
    // library was loaded.
    return ::dlopen(soname.c_str(), RTLD_LAZY | RTLD_LOCAL);
}

}  // namespace engine
