#pragma once
// SpriteFrameCache: the frames of loaded sprite sheets by bare name ("Back1.png"). A sheet
// is an XML property list: "frames" maps each name to {"frame" "{{x,y},{w,h}}", "offset"
// "{x,y}", "rotated" <true/>|<false/>, "sourceSize" "{w,h}", "sourceColorRect"}, and
// "metadata" gives "textureFileName" (next to the plist), "size" and "format". Frame names
// are global: a later sheet's frame replaces an earlier one of the same name. One
// process-wide instance; main thread only.

#include <cstddef>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/Ref.h"

namespace engine {

class SpriteFrame;

class SpriteFrameCache {
public:
    static SpriteFrameCache& getInstance();

    // Loads every frame of the sheet (resource path of the .plist), its texture named by
    // the sheet's metadata; loading a sheet again is a no-op. False (and one log line
    // naming the file and the fault) when the sheet is missing or malformed; frames that
    // parsed before the fault are not added.
    bool addSpriteFramesWithFile(const std::string& plist);
    // The same with the texture given explicitly (resource path).
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    // Adds (or replaces) one frame under a name.
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);

    // The frame, or null when no loaded sheet has it (logged once per name).
    SpriteFrame* getSpriteFrameByName(const std::string& name);
    bool hasSpriteFrame(const std::string& name) const;

    void removeSpriteFrameByName(const std::string& name);
    // The frames that came from that sheet.
    void removeSpriteFramesFromFile(const std::string& plist);
    // Frames that nothing but the cache holds.
    void removeUnusedSpriteFrames();
    void removeSpriteFrames();
    std::size_t getSpriteFrameCount() const { return m_frames.size(); }

    SpriteFrameCache(const SpriteFrameCache&) = delete;
    SpriteFrameCache& operator=(const SpriteFrameCache&) = delete;

private:
    SpriteFrameCache() = default;

    std::unordered_map<std::string, RefPtr<SpriteFrame>> m_frames;
    // Sheet (full path) -> names of its frames.
    std::unordered_map<std::string, std::unordered_set<std::string>> m_sheets;
    std::unordered_set<std::string> m_missingLogged;
};

}  // namespace engine
