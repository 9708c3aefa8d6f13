#pragma once
// Times how long the program takes from a file chosen in its picker to the
// next box it shows. While it lives it is the prompter, and it passes every
// box on to `answers`.
#include "platform/prompt/prompter.h"
#include "support/test_support.h"

#include <QElapsedTimer>

namespace zt::test {

class ChoiceToBoxClock final : public ui::Prompter
{
public:
    explicit ChoiceToBoxClock(ui::Prompter &answers) : m_answers(answers), m_installed(*this) { }
    ui::Button message(const ui::MessageRequest &request) override
    {
        if (m_clock.isValid() && m_ms < 0) {
            m_ms = m_clock.elapsed();
            m_cpuMs = m_cpu.elapsed();
        }
        return m_answers.message(request);
    }
    std::optional<QString> input(const ui::InputRequest &request) override { return m_answers.input(request); }
    std::optional<QString> file(const ui::FileRequest &request) override
    {
        std::optional<QString> chosen = m_answers.file(request);
        m_clock.start();
        m_cpu.start();
        m_ms = -1;
        m_cpuMs = -1;
        return chosen;
    }
    std::optional<QString> folder(const ui::FolderRequest &request) override { return m_answers.folder(request); }

    // Milliseconds from the file chosen last to the box after it; -1 when
    // no box followed.
    qint64 elapsed() const { return m_ms; }
    // The same in the CPU time of the program's process: what a busy
    // machine stretches far less.
    qint64 cpuElapsed() const { return m_cpuMs; }

private:
    ui::Prompter &m_answers;
    ui::ScopedPrompter m_installed;
    QElapsedTimer m_clock;
    qint64 m_ms = -1;
    CpuClock m_cpu;
    qint64 m_cpuMs = -1;
};

} // namespace zt::test
