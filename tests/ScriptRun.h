// Runs script text through a TScriptRunner for a test and keeps what it printed. Shared by the
// script, export and drawing-command tests.
#pragma once

#include <QDir>
#include <QString>
#include <QTextStream>

#include <functional>

#include "ExperimentCore.h"
#include "ScriptRunner.h"

namespace testing {

struct ScriptRun {
    int Status = -1;
    QString Out;
    QString Err;
};

// Runs `text` as the script "s.tvs" with `dir` as the current folder (for relative file
// names), after `extend` has added commands to the runner (the window's, or a test's own).
inline ScriptRun RunScript(tavrel::TExperimentCore& core, const QString& text, const QString& dir,
                           const std::function<void(tavrel::TScriptRunner&)>& extend = {}) {
    const QString old = QDir::currentPath();
    QDir::setCurrent(dir);
    ScriptRun r;
    QTextStream out(&r.Out);
    QTextStream err(&r.Err);
    tavrel::TScriptRunner runner(core, out, err);
    if (extend)
        extend(runner);
    r.Status = runner.RunText(text, "s.tvs");
    QDir::setCurrent(old);
    return r;
}

} // namespace testing
