#pragma once
// For the GoogleTest programs that draw (the class sheets' fonts): one QGuiApplication on
// Qt's offscreen platform for the whole program, let go at its end. Included once per
// program: it registers itself.

#include <QGuiApplication>
#include <gtest/gtest.h>
#include <memory>

namespace onde::essai {

class AppliGraphique : public testing::Environment {
public:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        m_appli = std::make_unique<QGuiApplication>(m_argc, m_argv);
    }
    void TearDown() override { m_appli.reset(); }

private:
    int m_argc = 1;
    char m_nom[12] = "test_onde";
    char* m_argv[2] = {m_nom, nullptr};
    std::unique_ptr<QGuiApplication> m_appli;
};

[[maybe_unused]] inline testing::Environment* const Appli =
    testing::AddGlobalTestEnvironment(new AppliGraphique);

} // namespace onde::essai
