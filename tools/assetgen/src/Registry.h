#pragma once
// The list of generation jobs. Each group of assets (characters, scenery, menus, sounds,
// tables) registers jobs; a job draws or synthesises one or more files and hands them to its
// Sink. The runner in main.cpp executes the jobs on worker threads, writes the outputs under
// the output directory and, when asked, keeps a thumbnail of every picture for the contact
// sheet. Jobs must be independent of each other and deterministic.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Paint.h"

namespace assetgen {

struct Output {
    std::string path;  // relative to the assets root, e.g. "Pig/Ordinary1_1.png"
    std::vector<uint8_t> bytes;
    std::shared_ptr<Picture> shown;  // a copy of the picture when a contact sheet is wanted
    bool write = true;               // false for sheet frames: they live inside a texture
    std::string folder;              // the folder it is shown under (a frame: its sheet's)
};

class Sink {
public:
    explicit Sink(bool keepPictures) : m_keepPictures(keepPictures) {}
    // Encodes by extension: .png, .jpg (quality 86).
    void put(const std::string& path, const Picture& pic);
    void putBytes(const std::string& path, std::vector<uint8_t> bytes);
    void putText(const std::string& path, const std::string& text);
    // A frame drawn into the sprite-sheet texture `sheet` (its path without extension): listed
    // and shown under the sheet's folder, not written as a file.
    void frame(const std::string& name, const std::string& sheet, const Picture& pic);
    std::vector<Output>& outputs() { return m_outputs; }

private:
    bool m_keepPictures;
    std::vector<Output> m_outputs;
};

struct Job {
    std::string name;
    std::function<void(Sink&)> run;
};

// Adds a job drawing one picture to the given path.
void addPicture(std::vector<Job>& jobs, const std::string& path, std::function<Picture()> draw);

// Registration of every group; each lives in its own source file.
void registerCharacters(std::vector<Job>& jobs);
void registerScenery(std::vector<Job>& jobs);
void registerHazards(std::vector<Job>& jobs);
void registerHud(std::vector<Job>& jobs);
void registerMenus(std::vector<Job>& jobs);
void registerScreens(std::vector<Job>& jobs);
void registerSheets(std::vector<Job>& jobs);
void registerSounds(std::vector<Job>& jobs);
void registerTables(std::vector<Job>& jobs);

}  // namespace assetgen
