/*
 * Drives method calls into the managed fixture classes of the test assembly and checks what comes
 * back. An invocation is built on a method record, takes its arguments in call order, and can then
 * be checked, trimmed or invoked. Failures show up as a null or false result, a stored exception
 * or captured log text, so a test that reads the log creates its LogCapture before making the
 * calls. The last test asks the method and type registries directly, where the order of lookups
 * matters because answers are cached.
 */
#include <gtest/gtest.h>

#include <thread>

#include "LogCapture.h"
#include "Mono/MonoTestSupport.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingStrings.h"

namespace
{
// Returns the registry's record, which ScriptingInvocation takes; GetFixtureMethod, used further
// down, gives the bare MonoMethod that InvokeScriptingMethodLogged takes.
ScriptingMethod* FixtureMethod(const char* className, const char* name, int32_t flags = 0)
{
    return GetTestMonoManager().GetMethodRegistry().GetMethod(GetFixtureClass(className), name, flags);
}
} // namespace

TEST(ScriptingInvocation, CallsWithArgumentsAndUnboxesTheResult)
{
    ScriptingInvocation invocation(FixtureMethod("Calls", "Add"));
    invocation.AddInt(2);
    invocation.AddInt(3);
    ASSERT_TRUE(invocation.Check());
    MonoObject* result = invocation.InvokeChecked();
    ASSERT_NE(result, nullptr);
    // Mono returns a value type boxed, so the int has to be unboxed: 2 + 3 gives 5. The null check
    // comes first because the result is read through the pointer.
    EXPECT_EQ(*static_cast<int32_t*>(mono_object_unbox(result)), 5);

    ScriptingInvocation echo(FixtureMethod("Calls", "Echo"));
    // The byte 0xFF never occurs in well-formed UTF-8, so this sends malformed text through
    // AddString. Echo returns a reference, which is cast rather than unboxed.
    echo.AddString("bad\xFF");
    EXPECT_EQ(ScriptingStringToUTF8(reinterpret_cast<MonoString*>(echo.InvokeChecked())), "");
}

TEST(ScriptingInvocation, ExceptionsAreStoredAndLoggedUnlessTurnedOff)
{
    // Only the log depends on the flag; the out parameter and the stored exception are set in both
    // passes. A new LogCapture per pass keeps the first pass's message out of the second's text.
    for (bool logException : {true, false})
    {
        LogCapture log;
        ScriptingInvocation invocation(FixtureMethod("Calls", "Throw"));
        invocation.logException = logException;
        MonoObject* exception = nullptr;
        EXPECT_EQ(invocation.Invoke(&exception), nullptr);
        EXPECT_NE(exception, nullptr);
        EXPECT_EQ(invocation.exception, exception);
        const std::string text = log.Text();
        EXPECT_EQ(text.find("InvalidOperationException: boom") != std::string::npos, logException) << text;
    }
    LogCapture log;
    ScriptingInvocation throwing(FixtureMethod("Calls", "ThrowBoolean"));
    MonoObject* exception = nullptr;
    EXPECT_FALSE(throwing.InvokeBoolean(&exception));
    ScriptingInvocation returning(FixtureMethod("Calls", "ReturnTrue"));
    // The variable may still hold the exception of the previous call, and the result must be true
    // all the same.
    EXPECT_TRUE(returning.InvokeBoolean(&exception));
}

TEST(ScriptingInvocation, ChecksArgumentsAgainstTheSignature)
{
    LogCapture log;
    ScriptingInvocation extra(FixtureMethod("Calls", "TakeInt"));
    extra.AddInt(4);
    extra.AddInt(9);
    EXPECT_FALSE(extra.Check());
    // Two arguments for a one-parameter method fail the check; after trimming, the same invocation
    // passes it without being rebuilt.
    EXPECT_EQ(extra.TrimArgumentsToMethod(), 1);
    EXPECT_TRUE(extra.Check());

    ScriptingInvocation unrelated(FixtureMethod("Calls", "TakeComponent"));
    unrelated.AddObject(reinterpret_cast<MonoObject*>(NewScriptingString("text")));
    EXPECT_FALSE(unrelated.Check());
    ScriptingInvocation wrongKind(FixtureMethod("Calls", "TakeComponent"));
    wrongKind.AddInt(1);
    // Check refuses the string object above but accepts an int for the same parameter, so true
    // from Check does not prove that the argument's kind fits.
    EXPECT_TRUE(wrongKind.Check());

    ScriptingInvocation instance(FixtureMethod("Calls", "Instance"));
    EXPECT_FALSE(instance.Check());
    ScriptingInvocation none;
    EXPECT_FALSE(none.Check());
    const std::string text = log.Text();
    EXPECT_NE(text.find("Failed to call instance function Instance because the no object was provided"),
              std::string::npos);
    EXPECT_NE(text.find("Failed to call function because it was null"), std::string::npos);
}

TEST(ScriptingInvocation, AnEleventhArgumentAndANullMethodAreRefused)
{
    LogCapture log;
    ScriptingInvocation crowded(FixtureMethod("Calls", "Add"));
    // With a limit of 10 this adds 12 values: 0 to 9 are stored, the eleventh and twelfth are
    // refused, and the count stays at 10.
    for (int i = 0; i < ScriptingArguments::kMaxArguments + 2; ++i)
        crowded.AddInt(i);
    EXPECT_EQ(crowded.arguments.count, ScriptingArguments::kMaxArguments);
    EXPECT_FALSE(crowded.Check());
    MonoObject* exception = nullptr;
    EXPECT_EQ(crowded.Invoke(&exception), nullptr);
    // A refusal is not a managed exception: the out parameter stays null and the reason goes to
    // the log.
    EXPECT_EQ(exception, nullptr);
    const std::string refusals = log.Text();
    EXPECT_NE(refusals.find("A scripting call takes at most 10 arguments: the argument 11 is refused"),
              std::string::npos)
        << refusals;
    EXPECT_NE(refusals.find("more arguments than a call can take"), std::string::npos) << refusals;

    ScriptingInvocation none;
    EXPECT_EQ(none.Invoke(&exception), nullptr);
    EXPECT_FALSE(none.InvokeBoolean(&exception));
    EXPECT_EQ(none.TrimArgumentsToMethod(), 0);
    ScriptingInvocationNoArgs noArgs;
    EXPECT_EQ(noArgs.InvokeNoException(), nullptr);
    EXPECT_EQ(InvokeScriptingMethod(nullptr, nullptr, static_cast<void**>(nullptr), &exception), nullptr);
    EXPECT_NE(log.Text().find("Failed to call function because it was null"), std::string::npos);
}

TEST(ScriptingInvocation, CallsFromUnattachedThreadsAreRefused)
{
    MonoMethod* method = GetFixtureMethod("Calls", "ReturnTrue");
    LogCapture log;
    // A non-null start value, never dereferenced, so that null after the join proves the worker
    // stored the call's result. The method is looked up on this thread, leaving only the call
    // itself to the unattached one.
    MonoObject* result = reinterpret_cast<MonoObject*>(1);
    std::thread worker([&] { result = InvokeScriptingMethodLogged(method, nullptr); });
    worker.join();
    EXPECT_EQ(result, nullptr);
    EXPECT_NE(log.Text().find("Thread is not attached to scripting runtime"), std::string::npos);
}

TEST(ScriptingMethodRegistry, CachesAnswersAndMisses)
{
    ScriptingMethodRegistry& registry = GetTestMonoManager().GetMethodRegistry();
    MonoClass* derived = GetFixtureClass("Derived");
    // Flag 8 keeps the search in the class itself; without it the base's method is found.
    EXPECT_EQ(registry.GetMethod(derived, "OnlyInBase", kScriptingMethodDontSearchBaseTypes), nullptr);
    // This lookup has to follow the restricted one: asked first, it would find the base's method
    // and there would be no miss to record.
    EXPECT_EQ(registry.GetMethod(derived, "OnlyInBase", 0), nullptr) << "a recorded miss answers every flag";
    ScriptingMethod* shared = registry.GetMethod(derived, "Shared", kScriptingMethodInstanceOnly);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(mono_method_get_class(shared->monoMethod), derived);
    // Flags the cached record does not satisfy go to the factory and leave the record.
    EXPECT_EQ(registry.GetMethod(derived, "Shared", kScriptingMethodStaticOnly), nullptr);
    // The same pointer shows that the failed static-only lookup did not replace the record.
    EXPECT_EQ(registry.GetMethod(derived, "Shared", kScriptingMethodInstanceOnly), shared);
    // The reverse lookup from the MonoMethod leads to the same record, not a second one.
    EXPECT_EQ(registry.GetMethodForRuntimeMethod(shared->monoMethod), shared);

    ScriptingTypeRegistry& types = GetTestMonoManager().GetTypeRegistry();
    EXPECT_NE(types.GetType("VantuEngineTests.dll", "", "NamespacelessFixture"), nullptr);
    EXPECT_EQ(types.GetType("VantuEngineTests.dll", "", "Missing"), nullptr);
}
