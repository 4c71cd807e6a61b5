/*
 * Loads animation state machines and skeletons from JSON and keeps them in two maps keyed by the
 * resolved file, so repeated requests share one read-only object. A failed load still yields an
 * object, never null, and that result is cached as well: its errors are logged once and the file
 * is not read again on request until the cache is cleared. The full check reads the files afresh
 * and replaces their entries.
 */
#include "engine/anim/AnimationLibrary.h"

#include <algorithm>

#include "engine/anim/detail/AnimationLoader.h"
#include "engine/log/Log.h"
#include "engine/resources/Resources.h"

namespace engine {
namespace {

std::shared_ptr<const AnimatorController>
ReadController(const std::filesystem::path& file, const std::string& name, std::vector<std::string>& errors) {
    auto c = std::make_shared<AnimatorController>();
    c->name = name;
    c->source = file.string();
    auto doc = Resources::LoadJsonFile(file);
    if (!doc) {
        // Only the missing-file case gets its text here; other load errors pass on the message
        // they came with.
        errors.push_back(doc.Error().code == Resources::kMissing
                             ? file.string() + ": animation state machine not found"
                             : doc.Error().message);
        return c;
    }
    ParseAnimatorController(*doc, file, *c, errors);
    // Set again after parsing, so the resource path is the name whatever the parser stored.
    c->name = name;
    return c;
}

std::shared_ptr<const SkeletonData> ReadSkeleton(const std::filesystem::path& file, const std::string& name,
                                                 std::vector<std::string>& errors) {
    auto doc = Resources::LoadJsonFile(file);
    auto d = std::make_shared<SkeletonData>();
    if (doc && ParseSkeleton(*doc, file, *d, errors)) {
        d->name = name;
        return d;
    }
    // Reached when loading or parsing failed. Only a load failure adds a message here, since the
    // parser was handed the error list itself.
    if (!doc)
        errors.push_back(doc.Error().code == Resources::kMissing ? file.string() + ": skeleton not found"
                                                                 : doc.Error().message);
    *d = SkeletonData::Placeholder();
    // The placeholder replaced the whole object, with anything a failed parse had filled in, so
    // name and source have to be set after it.
    d->name = name;
    d->source = file.string();
    return d;
}

void Report(const std::vector<std::string>& errors, const char* fallback) {
    for (const auto& e : errors)
        Log::Error("Animation definition: " + e + fallback);
}

} // namespace

std::shared_ptr<const AnimatorController> AnimationLibrary::Controller(const std::string& resourcePath) {
    std::filesystem::path file = Resources::Resolve(resourcePath, ".json");
    // Two resource paths that resolve to one file share an entry, which keeps the name of the
    // first request.
    if (auto it = controllers_.find(file); it != controllers_.end()) return it->second;
    std::vector<std::string> errors;
    auto c = ReadController(file, resourcePath, errors);
    Report(errors, " (the animator runs an empty state machine)");
    controllers_[file] = c;
    return c;
}

std::shared_ptr<const SkeletonData> AnimationLibrary::Skeleton(const std::string& resourcePath) {
    std::filesystem::path file = Resources::Resolve(resourcePath, ".json");
    if (auto it = skeletons_.find(file); it != skeletons_.end()) return it->second;
    std::vector<std::string> errors;
    auto d = ReadSkeleton(file, resourcePath, errors);
    Report(errors, " (drawn as a magenta placeholder)");
    skeletons_[file] = d;
    return d;
}

std::vector<std::string> AnimationLibrary::CheckAll() {
    std::vector<std::string> all;
    std::filesystem::path dir = Resources::ContentRoot() / "anim";
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) {
        all.push_back(dir.string() + ": animation folder not found");
        Log::Error("Animation definition: " + all.back());
        return all;
    }
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    // Directory order is unspecified; sorting keeps the order of the reported errors the same from
    // run to run.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        std::string resource = "anim/" + file.stem().string();
        std::vector<std::string> errors;
        auto doc = Resources::LoadJsonFile(file);
        // This first load only tells the kind: a top-level "bones" key means a skeleton. A file
        // that cannot be loaded counts as a state machine, and the reader below loads it again and
        // collects the error.
        bool skeleton = doc && doc->is_object() && doc->contains("bones");
        if (skeleton)
            skeletons_[file] = ReadSkeleton(file, resource, errors);
        else
            controllers_[file] = ReadController(file, resource, errors);
        Report(errors, skeleton ? " (drawn as a magenta placeholder)"
                                : " (the animator runs an empty state machine)");
        all.insert(all.end(), errors.begin(), errors.end());
    }
    return all;
}

// Objects that callers still hold stay alive through their shared pointers; only later requests
// read the files again.
void AnimationLibrary::Clear() {
    controllers_.clear();
    skeletons_.clear();
}

} // namespace engine
