#pragma once
// A film player on a recording engine, with a host that records its waits
// (no real sleeping) and can clear the animating flag after some keys.
#include "media/film_player.h"
#include "storage/codepage.h"
#include "storage/engine_views.h"

#include <functional>
#include <vector>

namespace vexlon::test {

class RecordingFilmHost : public media::FilmHost {
public:
    void AnimationStarted() override {
        animating = true;
        notices.push_back("started");
    }
    void AnimationFinished() override {
        animating = false;
        notices.push_back("Animation Finished.");
    }
    bool Animating() const override { return animating; }
    double SpeedFactor() const override { return speed; }
    void Wait(int ms) override {
        waits.push_back(ms);
        if (onWait) onWait(waits.size());
    }
    void StepDone() override { ++steps; }
    void ShowText(const storage::TextLines& lines) override { texts.push_back(lines); }

    bool animating = false;
    double speed = 0;
    std::vector<int> waits;
    std::vector<std::string> notices;
    std::vector<storage::TextLines> texts;
    int steps = 0;
    std::function<void(size_t)> onWait;
};

// Keys for the editor from a list.
inline media::KeyReader KeysFrom(std::vector<media::EngineKey> keys) {
    auto list = std::make_shared<std::vector<media::EngineKey>>(std::move(keys));
    auto at = std::make_shared<size_t>(0);
    return [list, at]() -> std::optional<media::EngineKey> {
        if (*at >= list->size()) return std::nullopt;
        return (*list)[(*at)++];
    };
}

// Keys by name ("F2", "Left", "C", ...).
inline std::vector<media::EngineKey> Named(std::initializer_list<const char*> names) {
    std::vector<media::EngineKey> out;
    for (const char* n : names) out.push_back(*media::KeyFromName(n));
    return out;
}

// A film record of keys, all with the same pause.
inline std::vector<uint8_t> FilmOf(const std::vector<media::EngineKey>& keys, uint8_t pause = 0) {
    std::vector<media::FilmPair> pairs;
    for (const auto& k : keys)
        for (const auto& p : media::KeyPairs(pause, k)) pairs.push_back(p);
    return media::FilmRecordBytes(pairs);
}

} // namespace vexlon::test
