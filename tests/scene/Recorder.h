/*
 * Lets a test read back the order in which the engine calls its components. Each override passes
 * its own name to Say, which puts the tag in front and appends the line to the current Journal.
 */
#pragma once
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"

// A component that writes every lifecycle call it gets into a shared journal.
struct Journal {
    std::vector<std::string> lines;
    void Add(std::string s) { lines.push_back(std::move(s)); }
};

class Recorder : public engine::Component {
public:
    // Shared by all instances, so lines from several recorders interleave in call order. While it
    // is null nothing is recorded; a Journal set here must outlive the calls.
    static inline Journal* journal = nullptr;
    std::string tag = "r";

protected:
    void Say(const char* what) { if (journal) journal->Add(tag + "." + what); }
    void Awake() override { Say("Awake"); }
    void OnEnable() override { Say("OnEnable"); }
    void OnDisable() override { Say("OnDisable"); }
    void Start() override { Say("Start"); }
    void Update() override { Say("Update"); }
    void LateUpdate() override { Say("LateUpdate"); }
    void OnApplicationFocus(bool focus) override { Say(focus ? "Focus" : "Unfocus"); }
    void OnDestroy() override { Say("OnDestroy"); }
};
