#pragma once
// Every test runs under the program's catch at the event loop (test_main.cpp):
// an error that escapes an event handler fails the current test, unless the
// test declares, for the life of one of these, that it provokes such errors;
// they are then reported in the program's error box, as the program reports them.
namespace zt::test {

class EscapedErrorsExpected
{
public:
    EscapedErrorsExpected() { ++count(); }
    ~EscapedErrorsExpected() { --count(); }
    EscapedErrorsExpected(const EscapedErrorsExpected &) = delete;
    EscapedErrorsExpected &operator=(const EscapedErrorsExpected &) = delete;
    // Whether one is alive.
    static bool now() { return count() > 0; }

private:
    static int &count()
    {
        static int alive = 0;
        return alive;
    }
};

} // namespace zt::test
