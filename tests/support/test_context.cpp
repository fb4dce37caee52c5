/*
 * Reads and writes test files, makes self-removing folders, searches the captured log and prepares
 * a world for a test. The scene loaders all end in SceneManager::loadSceneFileNow and hand back
 * its error text, so an empty string means nothing was reported. The log queries scan
 * Log::captured() afresh on each call and differ in whether they match a substring or a whole
 * line, and in whether the level must be Error.
 */
#include "tests/support/test_context.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace ll::test {

namespace fs = std::filesystem;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A stream that failed to open yields an iterator already at the end, which is how an
    // unreadable file becomes "".
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string writeFile(const std::string& path, std::string_view bytes) {
    const fs::path parent = fs::path(path).parent_path();
    std::error_code ec;
    // A bare file name has an empty parent, and then there is no folder to make.
    if (!parent.empty()) fs::create_directories(parent, ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

std::string tempFile(const std::string& name, std::string_view bytes) {
    return writeFile(::testing::TempDir() + "/" + name, bytes);
}

std::string contentFile(std::string_view relative) { return std::string(LL_CONTENT_DIR) + "/" + std::string(relative); }

TempFolder::TempFolder(std::string_view prefix) {
    std::string pattern = (fs::temp_directory_path() / ("ll-" + std::string(prefix) + "-XXXXXX")).string();
    // mkdtemp overwrites the X's in place, so the pattern has to be a mutable string. On failure
    // path_ stays empty and the destructor removes nothing.
    if (::mkdtemp(pattern.data())) path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
}

// saved_ is read in the initializer list, before the body switches the content folder.
TempContentFolder::TempContentFolder() : TempFolder("content"), saved_(SceneManager::contentDir()) {
    SceneManager::setContentDir(path());
}

// This body runs before the base destructor, so the scene manager has left the folder by the time
// it is deleted.
TempContentFolder::~TempContentFolder() { SceneManager::setContentDir(saved_); }

bool logged(std::string_view needle) {
    for (const LogLine& l : Log::captured())
        if (l.text.find(needle) != std::string::npos) return true;
    return false;
}

bool loggedError(std::initializer_list<std::string_view> parts) {
    for (const LogLine& line : Log::captured()) {
        if (line.level != LogLevel::Error) continue;
        bool all = true;
        // The parts must all be in one line, in any order; parts spread over two error lines do
        // not count.
        for (std::string_view part : parts) all = all && line.text.find(part) != std::string::npos;
        if (all) return true;
    }
    return false;
}

int loggedLines(std::string_view line) {
    int n = 0;
    for (const LogLine& l : Log::captured()) n += l.text == line;
    return n;
}

int loggedErrors(std::string_view needle) {
    int n = 0;
    for (const LogLine& l : Log::captured()) n += l.level == LogLevel::Error && l.text.find(needle) != std::string::npos;
    return n;
}

void WorldTest::SetUp() {
    TypeRegistry::instance().add<Recorder>();
    Engine::resetForRun();
    Log::setEcho(false);
    journal().clear();
}

void WorldTest::TearDown() {
    Engine::resetForRun();
    Log::setEcho(true);
}

Recorder* WorldTest::make(const std::string& label, SceneObject parent) {
    SceneObject o = World::instance().createObject(label, parent);
    // The label is set after the component is added, so a hook running inside addComponent would
    // still journal the default "r".
    auto* r = o.addComponent<Recorder>();
    r->label = label;
    return r;
}

std::string WorldTest::loadScene(const std::string& fileName, const std::string& text, const std::string& sceneName,
                                 int buildIndex) {
    std::string err;
    SceneManager::loadSceneFileNow(tempFile(fileName, text), sceneName, buildIndex, err);
    return err;
}

std::string WorldTest::loadTestScene(const std::string& name, int buildIndex) {
    std::string err;
    // LL_TEST_SCENES names a file, and the scenes lie beside it.
    const std::string folder = std::filesystem::path(LL_TEST_SCENES).parent_path().string();
    SceneManager::loadSceneFileNow(folder + "/" + name + ".json", name, buildIndex, err);
    return err;
}

std::string WorldTest::loadContentScene(const std::string& name, int buildIndex) {
    std::string err;
    SceneManager::loadSceneFileNow(contentFile("scenes/" + name + ".json"), name, buildIndex, err);
    return err;
}

} // namespace ll::test
