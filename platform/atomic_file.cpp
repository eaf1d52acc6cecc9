/*
 * Replaces, reads, flushes and sets aside whole files. A write goes to a temporary file beside the
 * target and takes the target's name only once complete, so a reader opening the path finds the
 * old content or the new, not a mixture. Writing and flushing return an error text, or nullopt for
 * success, while readWholeFile() returns the content and reports errors through its parameter.
 * Completed replacements and moves are passed to one process-wide observer.
 */
#include "platform/atomic_file.hpp"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "platform/device_os.hpp"

namespace platform {

namespace {
FileObserver observer;

// Depends on errno, so the cleanup paths below build their text before close() and unlink() can
// change it.
std::string errnoText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// write() may take only part of the data: if 4096 of 10000 bytes go out, the view shrinks to the
// other 5904 and the loop goes on. EINTR repeats the same write.
bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void syncDirectoryOf(const std::filesystem::path& path) {
    // A bare file name has an empty parent, which cannot be opened, so the current directory is
    // used.
    std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        // The new content is in place either way; a failed directory flush only weakens
        // durability across a power cut, so it is not reported as a failed write.
        (void)::fsync(dfd);
        ::close(dfd);
    }
}
}  // namespace

std::optional<std::string> writeFileAtomically(const std::filesystem::path& path, std::string_view content,
                                               Durability durability) {
    const bool synced = durability == Durability::Synced;
    // A fresh name each time, created exclusively and never through a link: a file or a
    // link planted under a temporary name cannot be overwritten or followed.
    std::filesystem::path tmp;
    int fd = -1;
    // Only a name already taken leads to another try, at most 16 in all.
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        unsigned char bytes[8];
        if (!randomBytes(bytes, sizeof bytes)) return std::string("no random source for a temporary name");
        static constexpr char hex[] = "0123456789abcdef";
        std::string suffix = ".tmp-";
        for (unsigned char b : bytes) {
            suffix += hex[b >> 4];
            suffix += hex[b & 15];
        }
        // Extends the full path to stay in the target's directory, as rename() cannot cross file
        // systems.
        tmp = path;
        tmp += suffix;
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) return errnoText(("open " + tmp.string()).c_str());
    }
    if (fd < 0) return errnoText(("open " + tmp.string()).c_str());
    if (!writeAll(fd, content)) {
        std::string e = errnoText(("write " + tmp.string()).c_str());
        ::close(fd);
        ::unlink(tmp.c_str());
        return e;
    }
    // The content must reach the disk before the rename does, or a power cut could leave the
    // target's name on incomplete data.
    if (synced && ::fsync(fd) != 0) {
        std::string e = errnoText(("fsync " + tmp.string()).c_str());
        ::close(fd);
        ::unlink(tmp.c_str());
        return e;
    }
    // close() can still report a delayed write error, so the target is not replaced before it
    // succeeds.
    if (::close(fd) != 0) {
        std::string e = errnoText(("close " + tmp.string()).c_str());
        ::unlink(tmp.c_str());
        return e;
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        std::string e = errnoText(("rename to " + path.string()).c_str());
        ::unlink(tmp.c_str());
        return e;
    }
    if (synced) syncDirectoryOf(path);
    // The pointer refers to a local parameter and is valid only during the call.
    if (observer) observer(path, &content);
    return std::nullopt;
}

// Makes durable a file written earlier without Durability::Synced, first its content and then its
// directory entry.
std::optional<std::string> syncFile(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return errnoText(("open " + path.string()).c_str());
    if (::fsync(fd) != 0) {
        std::string e = errnoText(("fsync " + path.string()).c_str());
        ::close(fd);
        return e;
    }
    ::close(fd);
    syncDirectoryOf(path);
    return std::nullopt;
}

void setFileObserver(FileObserver o) { observer = std::move(o); }

// An absent file gives nullopt with error left empty, which tells it apart from a failure; an
// empty file gives an empty string.
std::optional<std::string> readWholeFile(const std::filesystem::path& path, std::string& error, ReadLimits limits) {
    error.clear();
    // Non-blocking, so a FIFO or a device cannot hang the open; the type is then checked
    // on what was actually opened.
    int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (limits.followLinks ? 0 : O_NOFOLLOW);
    int fd = ::open(path.c_str(), flags);
    if (fd < 0) {
        if (errno == ELOOP)
            error = path.string() + " is a symbolic link, not a regular file";
        else if (errno != ENOENT)
            error = errnoText(("open " + path.string()).c_str());
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = path.string() + " is not a regular file";
        ::close(fd);
        return std::nullopt;
    }
    // Refuses by size before reading; exactly maxBytes is still accepted.
    if (static_cast<std::uintmax_t>(st.st_size) > limits.maxBytes) {
        error = path.string() + " is larger than " + std::to_string(limits.maxBytes) + " bytes";
        ::close(fd);
        return std::nullopt;
    }
    std::string out;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errnoText(("read " + path.string()).c_str());
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        out.append(buf, static_cast<std::size_t>(n));
        // The file may grow after the size was read.
        if (out.size() > limits.maxBytes) {
            error = path.string() + " is larger than " + std::to_string(limits.maxBytes) + " bytes";
            ::close(fd);
            return std::nullopt;
        }
    }
    ::close(fd);
    return out;
}

std::filesystem::path moveAside(const std::filesystem::path& path, std::string_view tag) {
    // Takes the first free number: with tag "bad", "a.json" becomes "a.json.bad-1", or
    // "a.json.bad-2" if that exists. An empty result means nothing was moved.
    for (int n = 1; n < 10000; ++n) {
        std::filesystem::path target = path;
        target += "." + std::string(tag) + "-" + std::to_string(n);
        std::error_code ec;
        if (std::filesystem::exists(target, ec)) continue;
        std::filesystem::rename(path, target, ec);
        if (ec) return {};
        // Null in place of content tells the observer that the file has left this path.
        if (observer) observer(path, nullptr);
        return target;
    }
    return {};
}

}  // namespace platform
