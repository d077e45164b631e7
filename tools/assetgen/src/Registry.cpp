/*
 * Turns what the jobs draw into Output records in the Sink's list. A picture put by path is
 * encoded by its extension, while a sheet frame is recorded without bytes and marked as not to be
 * written. Both can carry a copy of the picture, kept when the Sink was built to keep pictures.
 */
#include "Registry.h"

#include <stdexcept>

namespace assetgen {

namespace {

bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() &&
           s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Picture cannot be copied, so a thumbnail asked for at the picture's own size serves as the copy.
std::shared_ptr<Picture> copyOf(const Picture& pic) {
    return std::make_shared<Picture>(pic.thumbnail(pic.width(), pic.height()));
}

constexpr int kJpegQuality = 86;

}  // namespace

// The extension test is case-sensitive, and an unknown one throws before anything is added to the
// list.
void Sink::put(const std::string& path, const Picture& pic) {
    Output o;
    o.path = path;
    if (endsWith(path, ".png"))
        o.bytes = pic.png();
    else if (endsWith(path, ".jpg"))
        o.bytes = pic.jpg(kJpegQuality);
    else
        throw std::runtime_error("unknown picture type: " + path);
    o.folder = folderOf(path);
    if (m_keepPictures) o.shown = copyOf(pic);
    m_outputs.push_back(std::move(o));
}

void Sink::frame(const std::string& name, const std::string& sheet, const Picture& pic) {
    Output o;
    o.path = name;
    o.write = false;
    o.folder = folderOf(sheet);
    if (m_keepPictures) o.shown = copyOf(pic);
    m_outputs.push_back(std::move(o));
}

void Sink::putBytes(const std::string& path, std::vector<uint8_t> bytes) {
    m_outputs.push_back(Output{path, std::move(bytes), nullptr, true, folderOf(path)});
}

void Sink::putText(const std::string& path, const std::string& text) {
    putBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

void addPicture(std::vector<Job>& jobs, const std::string& path, std::function<Picture()> draw) {
    // Both captures are by value because the job runs after this call has returned; nothing is
    // drawn until then.
    jobs.push_back(Job{path, [path, draw](Sink& sink) { sink.put(path, draw()); }});
}

}  // namespace assetgen
