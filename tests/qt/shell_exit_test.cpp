// How the windowed program ends: exit codes and dialogs of the shell, run
// as a separate process (flinear_shell_probe, and flinear itself).
#include <QProcess>
#include <QTest>

namespace {

// A time budget of the tests times the factor in FLINEAR_TEST_TIME_SCALE
// (default 1), which the slower runs (sanitizers, Wine) raise.
int time_budget_ms(int milliseconds) {
    // An unset and an empty variable both come back as an empty array, so either leaves the budget
    // unscaled.
    const QByteArray factor = qgetenv("FLINEAR_TEST_TIME_SCALE");
    if (factor.isEmpty()) return milliseconds;
    bool is_number = false;
    const double scale = factor.toDouble(&is_number);
    // Writing the test as !(scale > 0) also rejects NaN, which a plain scale <= 0 would let
    // through. qFatal ends the whole test run, not just the current test.
    if (!is_number || !(scale > 0)) qFatal("FLINEAR_TEST_TIME_SCALE is not a positive number: %s", factor.constData());
    // The cast drops any fraction: 5000 with a factor of 2.5 gives 12500.
    return static_cast<int>(milliseconds * scale);
}

}  // namespace

class ShellExitTest : public QObject {
    Q_OBJECT

    struct Run {
        // These defaults stand for a run that did not finish; CrashExit makes the callers'
        // NormalExit check fail.
        int exit_code = -1;
        QProcess::ExitStatus status = QProcess::CrashExit;
        QString output;
    };

    // Starts the program, waits for it to end and collects its result. The child inherits this
    // process's environment, except that the offscreen platform lets it open windows without a
    // display.
    static Run run(const QString& program, const QStringList& arguments) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        Run result;
        // False means a timeout or a program that could not be started; both return the defaults
        // of Run.
        if (!process.waitForFinished(time_budget_ms(5000))) {
            process.kill();
            // Waits for the killed child to be gone before the QProcess is destroyed.
            process.waitForFinished();
            return result;
        }
        result.exit_code = process.exitCode();
        result.status = process.exitStatus();
        // Only standard output is kept, so messages on standard error cannot upset the exact
        // comparisons in the tests.
        result.output = QString::fromUtf8(process.readAllStandardOutput());
        return result;
    }

    static Run probe(const QStringList& arguments) { return run(QStringLiteral(FLINEAR_SHELL_PROBE), arguments); }

    static const QString instructions;

private slots:
    // Only OK leads to 217; the three other ways out of the dialog must all give 0.
    void missing_form_description_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("exit_code");
        QTest::newRow("OK") << "ok" << 217;
        QTest::newRow("Cancel") << "cancel" << 0;
        QTest::newRow("Escape") << "escape" << 0;
        QTest::newRow("close box") << "close" << 0;
    }
    void missing_form_description() {
        QFETCH(QString, answer);
        QFETCH(int, exit_code);
        const Run result = probe({"missing-form", answer});
        // The status is compared before the exit code, because the code means something only after
        // a normal exit.
        QCOMPARE(result.status, QProcess::NormalExit);
        QCOMPARE(result.exit_code, exit_code);
        QCOMPARE(result.output,
                 QStringLiteral("dialog: flinear_shell_probe: Form resource Tflinear not found. For resourceless forms "
                                "CreateNew constructor must be used. See the global variable "
                                "RequireDerivedFormResource.") +
                     instructions + "\n");
    }

    void overflow_dialog_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("goes_on");
        QTest::newRow("OK") << "ok" << true;
        QTest::newRow("Cancel") << "cancel" << false;
        QTest::newRow("Escape") << "escape" << false;
        QTest::newRow("close box") << "close" << false;
    }
    void overflow_dialog() {
        QFETCH(QString, answer);
        QFETCH(bool, goes_on);
        const Run result = probe({"overflow", answer});
        QCOMPARE(result.status, QProcess::NormalExit);
        QCOMPARE(result.exit_code, 0);
        QString expected = "dialog: flinear_shell_probe: Floating point overflow." + instructions + "\n";
        // The exit code is 0 for every answer, so this extra line is what tells going on from
        // ending.
        if (goes_on) expected += "after dialog: e_ergebnis=0\n";
        QCOMPARE(result.output, expected);
    }

    void error_while_the_dialog_is_open_ends_with_zero() {
        const Run result = probe({"error-in-dialog"});
        QCOMPARE(result.status, QProcess::NormalExit);
        QCOMPARE(result.exit_code, 0);
        // One dialog only, and the command after it never went on.
        QCOMPARE(result.output.count("dialog: "), 1);
        QVERIFY(!result.output.contains("after dialog"));
    }

    void closing_the_window_ends_with_zero_data() {
        QTest::addColumn<QString>("scenario");
        QTest::newRow("Close button") << "close-button";
        QTest::newRow("close box") << "close-box";
        QTest::newRow("Alt+C") << "alt-c";
    }
    void closing_the_window_ends_with_zero() {
        QFETCH(QString, scenario);
        const Run result = probe({scenario});
        QCOMPARE(result.status, QProcess::NormalExit);
        QCOMPARE(result.exit_code, 0);
        // A null QString equals an empty one, so this demands that nothing at all was printed,
        // dialogs included.
        QCOMPARE(result.output, QString());
    }

    void the_program_starts_and_keeps_running() {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(FLINEAR_PROGRAM), {});
        // Without this check a program that failed to start would also make the next wait return
        // false, and the test would pass wrongly.
        QVERIFY(process.waitForStarted());
        // Nothing ends it but its window; it must still run after a while.
        QVERIFY(!process.waitForFinished(700));
        // This is a request to end, not a kill. Only the ending is checked, not the exit code,
        // since on Unix the signal itself may end the process.
        process.terminate();
        QVERIFY(process.waitForFinished(time_budget_ms(5000)));
    }
};

const QString ShellExitTest::instructions =
    QStringLiteral("||Press OK to ignore and risk data corruption.|Press Cancel to kill the program.");

// No GUI application is needed here, as the windows belong to the child processes.
QTEST_GUILESS_MAIN(ShellExitTest)
#include "shell_exit_test.moc"
