/*
 * Checks how a script object resolves its class from names, which method slots the cache of that
 * class fills, and how long the cache lives. Tests make scripts by the names of classes in the
 * managed test assembly, then read slots, kinds, counts or captured log text. A handler with an
 * unfit signature shows up twice, as a null slot and as a log line. The manager holding the caches
 * is a single one for the process, so counts and lookups also see scripts still alive from
 * elsewhere.
 */
#include <gtest/gtest.h>

#include "LogCapture.h"
#include "Mono/ScriptTestSupport.h"
#include "Runtime/Core/Objects/MessageHandler.h"
#include "Runtime/Mono/MonoScriptCache.h"

namespace
{
struct MonoScriptCacheTests : ScriptFixture
{
    MonoScriptCache* CacheOf(const char* className)
    {
        MonoScript* script = MakeScript(className);
        return script ? script->GetScriptCache() : nullptr;
    }
    // The table holds the fixed script messages first and the engine messages after them, so a
    // message with ID 5 sits at kScriptMessageCount + 5. Without the offset a low ID would read
    // the slot of a fixed message.
    static ScriptingMethod* MessageSlot(MonoScriptCache& cache, const char* messageName)
    {
        return cache.GetMethod(kScriptMessageCount + GetMessageHandler().MessageNameToID(messageName));
    }
};
} // namespace

TEST_F(MonoScriptCacheTests, ScriptKindsFollowTheClassChecks)
{
    const struct
    {
        const char* className;
        int32_t kind;
    } cases[] = {
        {"LifecycleScript", kScriptKindBehaviour}, {"AssetScript", kScriptKindScriptableObject},
        {"AbstractScript", kScriptKindAbstract},   {"GenericScript`1", kScriptKindGeneric},
        {"NotAScript", kScriptKindNotDerived},     {"NoSuchClass", kScriptKindMissing},
    };
    for (const auto& c : cases)
    {
        MonoScript* script = MakeScript(c.className);
        ASSERT_NE(script, nullptr);
        EXPECT_EQ(script->GetScriptKind(), c.kind) << c.className;
        if (c.kind < 0)
        {
            EXPECT_TRUE(script->GetScriptCache()->methodsByName.empty()) << c.className;
        }
    }
    // A refused class keeps an empty table; a missing one is also named in the error texts.
    EXPECT_EQ(GetScriptClassErrorText(kScriptKindAbstract, ""),
              "The class named 'Unknown' is abstract. The script class can't be abstract!");
    EXPECT_EQ(GetScriptClassErrorText(kScriptKindMissing, "X"),
              "The referenced script on this Behaviour is missing!");
    EXPECT_EQ(GetScriptClassErrorText(7, "X"), "");
}

// Start has two slots: a plain Start fills both with the same method, a coroutine fills
// kScriptStart alone, so a non-null kScriptStartPlain tells that Start is no coroutine. Update and
// LateUpdate have one slot each, and an unfit signature leaves it null.
TEST_F(MonoScriptCacheTests, StartAndUpdateSlotsFollowTheCoroutineRules)
{
    MonoScriptCache* plain = CacheOf("PlainStartScript");
    ASSERT_NE(plain, nullptr);
    EXPECT_NE(plain->GetMethod(kScriptStartPlain), nullptr);
    EXPECT_EQ(plain->GetMethod(kScriptStartPlain), plain->GetMethod(kScriptStart));

    MonoScriptCache* coroutine = CacheOf("CoroutineStartScript");
    EXPECT_EQ(coroutine->GetMethod(kScriptStartPlain), nullptr);
    EXPECT_NE(coroutine->GetMethod(kScriptStart), nullptr);

    // The refusals are logged while the script is being made, so the capture has to be open before
    // CacheOf runs.
    LogCapture log;
    MonoScriptCache* refused = CacheOf("SignatureScript");
    const std::string text = log.Text();
    EXPECT_EQ(refused->GetMethod(kScriptUpdate), nullptr);
    EXPECT_NE(text.find("Script error (SignatureScript): Update() can not be a coroutine."),
              std::string::npos)
        << text;
    EXPECT_EQ(refused->GetMethod(kScriptLateUpdate), nullptr);
    EXPECT_NE(text.find("Script error (SignatureScript): LateUpdate() can not take parameters."),
              std::string::npos);
    // The instance methods stay reachable by name whatever the table made of them.
    EXPECT_NE(refused->FindMethod("Update"), nullptr);
}

TEST_F(MonoScriptCacheTests, SignatureChecksOfFixedMessages)
{
    LogCapture log;
    MonoScriptCache* refused = CacheOf("SignatureScript");
    const std::string text = log.Text();
    EXPECT_EQ(refused->GetMethod(kScriptRenderImage), nullptr);
    EXPECT_NE(
        text.find("Script error(SignatureScript): OnRenderImage.\nThe function parameters have to be of "
                  "type: RenderTexture and RenderTexture.\nThe function will be ignored."),
        std::string::npos)
        << text;
    EXPECT_NE(refused->GetMethod(kScriptAudioFilterRead), nullptr);

    // Base classes of the expected class and System.Object pass.
    EXPECT_NE(CacheOf("RenderImageBaseClasses")->GetMethod(kScriptRenderImage), nullptr);
    MonoScriptCache* tooMany = CacheOf("RenderImageTooMany");
    EXPECT_EQ(tooMany->GetMethod(kScriptRenderImage), nullptr);
    EXPECT_NE(
        log.Text().find("Script error (RenderImageTooMany): OnRenderImage.\nThe function must have exactly 2 "
                        "parameters.\nThe function will be ignored."),
        std::string::npos);
}

TEST_F(MonoScriptCacheTests, EngineMessageHandlersAreCheckedAgainstTheMessageArgument)
{
    LogCapture log;
    MonoScriptCache* cache = CacheOf("SignatureScript");
    const std::string text = log.Text();
    const std::string ending = "The message will be ignored.";
    EXPECT_NE(MessageSlot(*cache, "OnJointBreak"), nullptr);
    EXPECT_NE(MessageSlot(*cache, "OnCollisionExit"), nullptr); // System.Object
    const struct
    {
        const char* message;
        const char* refusal;
    } refused[] = {
        {"OnAnimatorIK", "This message parameter has to be of type: \n"},
        {"OnCollisionEnter", "This message parameter has to be of type: Collision\n"},
        {"OnBecameVisible", "The message may not have any parameters.\n"},
        {"OnLevelWasLoaded", "The message must have 0 or 1 parameters.\n"},
    };
    // A row holds only the middle line of a refusal. For OnBecameVisible the loop searches for
    // "Script error: OnBecameVisible", then "The message may not have any parameters.", then the
    // common ending, as one run of lines.
    for (const auto& r : refused)
    {
        EXPECT_EQ(MessageSlot(*cache, r.message), nullptr) << r.message;
        const std::string expected = std::string("Script error: ") + r.message + "\n" + r.refusal + ending;
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n---\n" << text;
    }
}

TEST_F(MonoScriptCacheTests, ScriptsOfOneClassShareACacheThatTheLastOneFrees)
{
    MonoScript* first = MakeScript("LifecycleScript");
    MonoScript* second = MakeScript("LifecycleScript");
    ASSERT_NE(first->GetScriptCache(), nullptr);
    EXPECT_EQ(first->GetScriptCache(), second->GetScriptCache());
    // Hash and class are copied out because the lookups below still need them after the cache they
    // came from is freed.
    const uint32_t hash = first->GetScriptCache()->keyHash;
    // The key is assembly, namespace and class joined by colons, and the assembly goes in without
    // the .dll that GetAssemblyName returns.
    EXPECT_EQ(hash, HashScriptCacheKey("VantuEngineTests:VantuTests.Fixtures:LifecycleScript"));
    MonoClass* const klass = first->GetScriptCache()->klass;
    EXPECT_EQ(first->GetScriptCache()->refCount.load(), 3); // the map and two scripts

    // This takes the count from 3 to 2 and the cache stays. The second delete would leave just the
    // map's own reference, and that is the point where the entry goes too.
    Object::Delete(first);
    EXPECT_EQ(GetTestMonoManager().FindScriptCache(hash, klass), second->GetScriptCache());
    Object::Delete(second);
    EXPECT_EQ(GetTestMonoManager().FindScriptCache(hash, klass), nullptr);

    // Found again later, the class gets a fresh cache.
    MonoScript* third = MakeScript("LifecycleScript");
    EXPECT_EQ(GetTestMonoManager().FindScriptCache(hash, klass), third->GetScriptCache());
    EXPECT_EQ(third->GetScriptCache()->refCount.load(), 2);
}

TEST_F(MonoScriptCacheTests, ClassesWhoseKeysHashAlikeGetCachesOfTheirOwn)
{
    MonoClass* lifecycle = GetFixtureClass("LifecycleScript");
    MonoClass* other = GetFixtureClass("MessageScript");
    ASSERT_NE(lifecycle, nullptr);
    ASSERT_NE(other, nullptr);
    MonoManager& manager = GetTestMonoManager();
    // A cache of another class stored under the key hash of this one, as a collision leaves it.
    const uint32_t hash = HashScriptCacheKey(MakeScriptCacheKey(other));
    MonoScriptCache* impostor = new MonoScriptCache();
    impostor->klass = lifecycle;
    impostor->keyHash = hash;
    manager.RegisterScriptCache(impostor);
    ASSERT_EQ(manager.FindScriptCache(hash, lifecycle), impostor);

    // The hash of this class already has an entry, the impostor. A match by hash alone would
    // return it, and scripts of one class would get the method slots of another.
    MonoScriptCache* otherCache = BuildMonoScriptCache(other, nullptr);
    ASSERT_NE(otherCache, nullptr);
    EXPECT_NE(otherCache, impostor);
    EXPECT_EQ(otherCache->klass, other);
    // Takes the place of a script's reference. The Release below then leaves only the map's own,
    // which removes the entry as in the sharing test.
    otherCache->AddRef();
    EXPECT_EQ(manager.FindScriptCache(hash, other), otherCache);
    EXPECT_EQ(manager.FindScriptCache(hash, lifecycle), impostor);

    otherCache->Release();
    EXPECT_EQ(manager.FindScriptCache(hash, other), nullptr);
    // No script reference was taken on the impostor, so it is removed through the manager; left
    // in, it would stay in the shared map for later tests.
    manager.ReleaseScriptCache(hash, lifecycle);
    EXPECT_EQ(manager.FindScriptCache(hash, lifecycle), nullptr);
}

TEST_F(MonoScriptCacheTests, ScriptsAreFoundByClassAndNamesAndRebuildFromTheirNames)
{
    MonoScript* script = MakeScript("LifecycleScript");
    MonoManager& manager = GetTestMonoManager();
    EXPECT_EQ(script->GetAssemblyName(), "VantuEngineTests.dll");
    EXPECT_EQ(script->GetScriptFullClassName(), "VantuTests.Fixtures.LifecycleScript");
    EXPECT_EQ(manager.FindRuntimeScript(GetFixtureClass("LifecycleScript")), script);
    EXPECT_EQ(manager.FindRuntimeScript("LifecycleScript", "VantuTests.Fixtures", "VantuEngineTests.dll"),
              script);
    EXPECT_EQ(manager.FindRuntimeScript("LifecycleScript", "", "VantuEngineTests.dll"), nullptr);

    // A rebuild resolves the names again; a script of an unknown assembly has no class.
    script->Rebuild();
    EXPECT_EQ(script->GetScriptingClass(), GetFixtureClass("LifecycleScript"));
    script->Init("", "LifecycleScript", "VantuTests.Fixtures", "Missing.dll", false);
    script->AwakeAfterLoad(1);
    EXPECT_EQ(script->GetScriptKind(), kScriptKindMissing);
    // Integration after a threaded load (mode bit 2) keeps what the thread resolved.
    script->Init("", "LifecycleScript", "VantuTests.Fixtures", "VantuEngineTests.dll", false);
    // 3 is 1 + 2, so the lookup is skipped and the kind stays missing from the failed load above.
    // The names are valid again, so a lookup here would show as kScriptKindBehaviour.
    script->AwakeAfterLoad(3);
    EXPECT_EQ(script->GetScriptKind(), kScriptKindMissing);
    script->AwakeAfterThreadedLoad();
    EXPECT_EQ(script->GetScriptKind(), kScriptKindBehaviour);
}

TEST_F(MonoScriptCacheTests, SerializedFormSkipsTheTextAssetStrings)
{
    MonoScript* script = MakeScript("LifecycleScript");
    script->SetExecutionOrder(-5);
    RecordingTransfer writer(RecordingTransfer::kWrite, 0);
    script->Transfer(writer);
    std::vector<std::string> names;
    // Nested fields are left out. A flag other than 0 is appended to the name, so m_Name with flag
    // 1 reads "m_Name:1" and a field without flags stays bare.
    for (const RecordingTransfer::Field& field : writer.fields)
        if (field.depth == 0)
            names.push_back(field.name + (field.metaFlags ? ":" + std::to_string(field.metaFlags) : ""));
    const std::vector<std::string> expected = {
        "(version)",      "m_Name:1",       "m_ExecutionOrder:16", "m_PropertiesHash:16",
        "m_ClassName:16", "m_Namespace:16", "m_AssemblyName:16",   "m_IsEditorScript:1"};
    EXPECT_EQ(names, expected);
    // The execution order is the first integer written. Among the strings m_Name comes at 0, so
    // the class name is at 1.
    EXPECT_EQ(writer.ints.front(), -5);
    EXPECT_EQ(writer.strings[1], "LifecycleScript");

    MonoScript* copy = MakeScript("NotAScript");
    RecordingTransfer reader(RecordingTransfer::kRead, 0);
    reader.ints = writer.ints;
    reader.strings = writer.strings;
    copy->Transfer(reader);
    copy->AwakeAfterLoad(1);
    EXPECT_EQ(copy->GetExecutionOrder(), -5);
    EXPECT_EQ(copy->GetScriptingClass(), GetFixtureClass("LifecycleScript"));
}

TEST_F(MonoScriptCacheTests, TextAssetKeepsOnlyPlainBytesOfInvalidText)
{
    TextAsset* text = static_cast<TextAsset*>(Make(ClassID_TextAsset));
    const std::string invalid("\xC3\x28\x41", 3);
    // C3 opens a two-byte UTF-8 sequence, but 28 is no continuation byte, so the text is invalid.
    // Dropping the byte above 7F leaves 28 41, which is "(A".
    text->SetScriptText(invalid);
    EXPECT_EQ(text->GetScriptText(), "(A");
    text->SetScriptText(invalid, true);
    EXPECT_EQ(text->GetScriptText(), invalid);
    // C3 A9 is a complete sequence, so nothing is dropped: bytes above 7F are lost only when the
    // text is invalid.
    text->SetScriptText("h\xC3\xA9llo");
    EXPECT_EQ(text->GetScriptText(), "h\xC3\xA9llo");
    EXPECT_EQ(text->GetScriptClassName(), "");
}
