// The real experiment window for tests: shown off screen, prompts answered from a script, ticks
// given by the test instead of the timer.
#pragma once

#include <QtTest>

#include <QPrinter>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include "ExperimentFile.h"
#include "TavrelMain.h"
#include "WindowWidgets.h"

namespace testing {

using Answer = tavrel::TPrompts::Answer;
using SaveChoice = tavrel::TPrompts::SaveChoice;

// Gives the answers it was handed, in order, and records every question and dialog.
class ScriptedPrompts : public tavrel::TPrompts {
public:
    QList<Answer> answers; // when none are left: No
    QStringList questions;
    QStringList warnings;
    QStringList files;   // chosen in file dialogs, in order; when none are left: cancelled
    QStringList dialogs; // titles of the file dialogs, in order

    Answer AskYesNo(const QString& question) override {
        questions << question;
        return answers.isEmpty() ? Answer::No : answers.takeFirst();
    }
    QStringList details;           // of each warning, "" for those without
    QList<SaveChoice> saveChoices; // when none are left: Cancel
    QStringList saveQuestions;
    QString printerSetupFile; // Printer Setup: accepted with the PDF printer on this file
    int printerSetups = 0;

    void Warn(const QString& text) override {
        warnings << text;
        details << QString();
    }
    void WarnWithDetails(const QString& text, const QString& detail) override {
        warnings << text;
        details << detail;
    }
    QStringList informed; // title, then text, of each box that only tells something
    void Inform(const QString& title, const QString& text) override { informed << title << text; }
    SaveChoice AskSaveChanges(const QString& question) override {
        saveQuestions << question;
        return saveChoices.isEmpty() ? SaveChoice::Cancel : saveChoices.takeFirst();
    }
    bool SetUpPrinter(QPrinter& printer) override {
        ++printerSetups;
        if (printerSetupFile.isEmpty())
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printerSetupFile);
        return true;
    }
    QString ChooseOpenFile(const QString& title, const QString&, const QString&) override {
        return Choose(title);
    }
    QString ChooseSaveFile(const QString& title, const QString&, const QString&) override {
        return Choose(title);
    }
    QString ChoosePdfFile(const QString& title) override { return Choose(title); }
    QStringList texts;         // typed into text questions, in order; when none are left: cancelled
    QStringList textQuestions; // the labels of those questions
    std::optional<QString> AskText(const QString&, const QString& label, const QString&) override {
        textQuestions << label;
        if (texts.isEmpty())
            return std::nullopt;
        return texts.takeFirst();
    }

private:
    QString Choose(const QString& title) {
        dialogs << title;
        return files.isEmpty() ? QString() : files.takeFirst();
    }
};

struct Window {
    ScriptedPrompts* prompts = nullptr;
    std::unique_ptr<tavrel::TMainFrm> frm;
    tavrel::TMainFrm* operator->() const { return frm.get(); }
    tavrel::TMainFrm& operator*() const { return *frm; }
};

inline Window OpenWindow(const QString& commandLineFile = QString()) {
    auto prompts = std::make_unique<ScriptedPrompts>();
    Window w;
    w.prompts = prompts.get();
    w.frm = std::make_unique<tavrel::TMainFrm>(commandLineFile, std::move(prompts));
    w.frm->show();
    if (!QTest::qWaitForWindowExposed(w.frm.get()))
        qWarning("window not exposed");
    Widget<QTimer>(*w.frm, "Timer")->stop();
    return w;
}

inline void Ticks(tavrel::TMainFrm& w, int n) {
    for (int i = 0; i < n; ++i)
        w.TimerTimer();
}

// An experiment file of `n` samples (sample i = i % 1000).
inline QString WriteRecording(const QTemporaryDir& dir, const QString& name, int n) {
    std::vector<int16_t> samples(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        samples[static_cast<size_t>(i)] = static_cast<int16_t>(i % 1000);
    const QString path = dir.filePath(name);
    const auto r = tavrel::files::WriteExperimentFile(QFile::encodeName(path).toStdString(),
                                                      samples.data(), n, {}, {});
    if (!r.Ok)
        qWarning("cannot write %s", qPrintable(path));
    return path;
}

} // namespace testing
