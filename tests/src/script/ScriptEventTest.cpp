/*
 * Runs event handlers written in script from the C++ side, as story objects and pages do, and
 * checks what they log, what messages the engine sends and which events stay bound. A test builds
 * its scripts, binds a vylAngelScriptEvent by object name and event id, and fires it through an
 * Owner, which prepares the context, sets the arguments and executes. The later tests cover the
 * limits on time and memory, alone and in nested runs. Time is the manual tick count, moved on by
 * advance(ms) in scripts, so deadlines are exact and nothing waits. Memory limits are set relative
 * to what is in use or held at that moment, so a test must build first and set its limit
 * afterwards when the build should not count.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ScriptEngineFixture.h"
#include "core/qrDebug.h"
#include "platform/win32/CRuntime.h"
#include "platform/win32/TickCount.h"
#include "script/ASMemory.h"
#include "script/vylScriptEngineHolder.h"

namespace {

// An owner as story objects and pages are: one context, events bound by name, fired in the
// calling order of prepare, arguments, execute.
struct Owner {
    Owner(vylAngelScriptEngine* engine, const std::string& ownName) : self(ownName) {
        // The owner takes over the context. CreateContext gives null when the engine is not
        // initialised, which Fire treats like an unbound event.
        context.reset(engine->CreateContext());
    }

    // False when the event is not bound or fails; a failed prepare unbinds, as owners do.
    bool Fire(vylAngelScriptEvent& event, const std::function<void(qrScriptContext&)>& arguments = {}) {
        if (!event.IsBound() || !context) return false;
        // Only a failed prepare is unbound here. A handler that fails while it runs is unbound by
        // the event's own Execute, which the timeout and exception tests rely on.
        if (context->Prepare(&event) < 0) {
            event.Unbind();
            return false;
        }
        // Arguments can be set only between prepare and execute, since prepare chooses the
        // function whose parameters they fill. An empty function skips the step.
        if (arguments) arguments(*context);
        return event.Execute(context.get());
    }

    // An OnUpdate handler's arguments: the owner's handle and the frame's time.
    bool FireUpdate(vylAngelScriptEvent& event, float elapsed = 0.0f) {
        return Fire(event, [this, elapsed](qrScriptContext& c) {
            c.SetArgObject(0, self.handle);
            c.SetArgFloat(1, elapsed);
        });
    }

    StandIn self;
    std::unique_ptr<qrScriptContext> context;
};

// Two owners with their OnUpdate handlers bound, for a handler that runs another.
struct DoorAndHall {
    // The scripts must already be built with an OnUpdate handler for both Door and Hall. The
    // checks are EXPECT because the ASSERT macros return from the function, which a constructor
    // does not allow.
    explicit DoorAndHall(vylAngelScriptEngine* engine) : door(engine, "door"), hall(engine, "hall") {
        EXPECT_TRUE(outer.BindEvent("Door", kScriptOnUpdate));
        EXPECT_TRUE(inner.BindEvent("Hall", kScriptOnUpdate));
    }

    Owner door;
    Owner hall;
    vylAngelScriptEvent outer;
    vylAngelScriptEvent inner;
};

class ScriptEvents : public ScriptEngineFixture {
protected:
    // Builds and forgets the build's own message.
    bool Build(const std::vector<std::pair<std::string, std::string>>& scripts) {
        // Messages are dropped only after a good build, so tests can expect an empty list later,
        // while the errors of a failed build stay there to be looked at.
        const bool built = BuildScripts(scripts);
        if (built) messages.clear();
        return built;
    }
};

TEST_F(ScriptEvents, EveryEventRunsItsHandlerWithItsArguments) {
    // One handler for each event id, each logging the argument names the preprocessor gives it, so
    // a wrong name, type or position shows in the logged line.
    ASSERT_TRUE(Build({{"events", R"(
event Door.OnUpdate { log('OnUpdate ' + sender.name + ' ' + elapsed); }
event Hall.OnEnter { log('OnEnter ' + sender.name); }
event Hall.OnExit { log('OnExit ' + sender.name); }
event Door.OnShow { log('OnShow ' + sender.name + ' ' + progress); }
event Door.OnHide { log('OnHide ' + sender.name + ' ' + progress); }
event Door.OnMouseEnter { log('OnMouseEnter ' + sender.name + ' ' + mouseX + ',' + mouseY); }
event Door.OnMouseMove { log('OnMouseMove ' + sender.name + ' ' + mouseX + ',' + mouseY); }
event Door.OnMouseLeave { log('OnMouseLeave ' + sender.name + ' ' + mouseX + ',' + mouseY); }
event Door.OnMouseClick { log('OnMouseClick ' + sender.name + ' ' + (mouseButton == MB_RIGHT) + ' ' + mouseX); }
event Door.OnMouseRelease { log('OnMouseRelease ' + sender.name + ' ' + (mouseButton == MB_LEFT) + ' ' + mouseY); }
event Door.OnMouseWheel { log('OnMouseWheel ' + sender.name + ' ' + wheelDelta + ' ' + mouseX); }
event Novel.OnKeyDown { log('OnKeyDown ' + KeyName(keyCode)); }
event Novel.OnKeyUp { log('OnKeyUp ' + (keyCode == KEY_F1)); }
event Door.OnCreate { log('OnCreate ' + self.name); }
event Door.OnDestroy { log('OnDestroy ' + sender.name); }
event Novel.OnParagraph { paragraph = 'changed by the script'; }
)"}}));
    Owner door(engine, "door object");
    Owner hall(engine, "hall page");
    Owner novel(engine, "");
    std::string paragraph = "as written";

    struct Case {
        unsigned id;
        Owner& owner;
        std::string name;
        std::function<void(qrScriptContext&)> arguments;
        std::string expected;
    };
    // These helpers return functions that hold the owner by reference, so the owners have to
    // outlive the table of cases. Objects are passed by handle and pages by pageHandle, matching
    // the type of the handler's first parameter.
    auto object = [](Owner& o) { return [&o](qrScriptContext& c) { c.SetArgObject(0, o.self.handle); }; };
    auto page = [](Owner& o) { return [&o](qrScriptContext& c) { c.SetArgObject(0, o.self.pageHandle); }; };
    // The extra step is captured by value, because the lambda passed in is a temporary that is
    // gone when the case finally runs.
    auto objectAnd = [](Owner& o, std::function<void(qrScriptContext&)> more) {
        return [&o, more](qrScriptContext& c) {
            c.SetArgObject(0, o.self.handle);
            more(c);
        };
    };
    const std::vector<Case> cases = {
        {kScriptOnUpdate, door, "Door", objectAnd(door, [](qrScriptContext& c) { c.SetArgFloat(1, 0.25f); }),
         "OnUpdate door object 0.25"},
        {kScriptOnEnter, hall, "Hall", page(hall), "OnEnter hall page"},
        {kScriptOnExit, hall, "Hall", page(hall), "OnExit hall page"},
        {kScriptOnShow, door, "Door", objectAnd(door, [](qrScriptContext& c) { c.SetArgFloat(1, 0.5f); }),
         "OnShow door object 0.5"},
        {kScriptOnHide, door, "Door", objectAnd(door, [](qrScriptContext& c) { c.SetArgFloat(1, 0.75f); }),
         "OnHide door object 0.75"},
        {kScriptOnMouseEnter, door, "Door",
         objectAnd(door,
                   [](qrScriptContext& c) {
                       // The two coordinates differ from each other and from the other events'
                       // values, so swapped arguments or a mixed-up handler cannot pass.
                       c.SetArgFloat(1, 10.0f);
                       c.SetArgFloat(2, 20.0f);
                   }),
         "OnMouseEnter door object 10,20"},
        {kScriptOnMouseMove, door, "Door",
         objectAnd(door,
                   [](qrScriptContext& c) {
                       c.SetArgFloat(1, 11.0f);
                       c.SetArgFloat(2, 21.0f);
                   }),
         "OnMouseMove door object 11,21"},
        {kScriptOnMouseLeave, door, "Door",
         objectAnd(door,
                   [](qrScriptContext& c) {
                       c.SetArgFloat(1, 12.0f);
                       c.SetArgFloat(2, 22.0f);
                   }),
         "OnMouseLeave door object 12,22"},
        {kScriptOnMouseClick, door, "Door",
         objectAnd(door,
                   [](qrScriptContext& c) {
                       // The button travels as a plain 32-bit number: 3 compares equal to MB_RIGHT
                       // here, and 1 to MB_LEFT in the release case.
                       c.SetArgDWord(1, 3);
                       c.SetArgFloat(2, 5.0f);
                       c.SetArgFloat(3, 6.0f);
                   }),
         "OnMouseClick door object true 5"},
        {kScriptOnMouseRelease, door, "Door",
         objectAnd(door,
                   [](qrScriptContext& c) {
                       c.SetArgDWord(1, 1);
                       c.SetArgFloat(2, 5.0f);
                       c.SetArgFloat(3, 6.0f);
                   }),
         "OnMouseRelease door object true 6"},
        {kScriptOnMouseWheel, door, "Door",
         objectAnd(door,
                   [](qrScriptContext& c) {
                       // A negative wheel step is passed as its bit pattern, 0xFFFFFF88 for -120,
                       // and the handler reads the same bits back as a signed number.
                       c.SetArgDWord(1, static_cast<std::uint32_t>(-120));
                       c.SetArgFloat(2, 7.0f);
                       c.SetArgFloat(3, 8.0f);
                   }),
         "OnMouseWheel door object -120 7"},
        {kScriptOnKeyDown, novel, "Novel", [](qrScriptContext& c) { c.SetArgDWord(0, 13); },
         "OnKeyDown Return"},
        {kScriptOnKeyUp, novel, "Novel", [](qrScriptContext& c) { c.SetArgDWord(0, 340); }, "OnKeyUp true"},
        {kScriptOnCreate, door, "Door", object(door), "OnCreate door object"},
        {kScriptOnDestroy, door, "Door", object(door), "OnDestroy door object"},
        {kScriptOnParagraph, novel, "Novel",
         [&paragraph](qrScriptContext& c) { c.SetArgAddress(0, &paragraph); }, ""},
    };
    // Ties the table to the number of event ids: a new id without a case here stops the test.
    ASSERT_EQ(cases.size(), kScriptEventCount);
    for (const Case& c : cases) {
        // A new event for each case, so no binding is carried over from the case before.
        vylAngelScriptEvent event;
        ASSERT_TRUE(event.BindEvent(c.name, c.id)) << c.id;
        lines.clear();
        EXPECT_TRUE(c.owner.Fire(event, c.arguments)) << c.id;
        EXPECT_TRUE(event.IsBound());
        EXPECT_EQ(lines,
                  c.expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.expected});
    }
    // The paragraph went in as an address, so the handler's assignment wrote to the C++ string
    // itself. That is why its case expects no logged line.
    EXPECT_EQ(paragraph, "changed by the script");
    EXPECT_TRUE(messages.empty());

    // By declaration, as the slider output binds its handler.
    vylAngelScriptEvent byDeclaration;
    // Lookup goes by the whole signature: the same name without the Object@ parameter matches
    // nothing, and the failed bind leaves the function id at -1.
    byDeclaration.SetDeclaration("void event_Door_OnCreate(Object@)");
    EXPECT_TRUE(byDeclaration.Bind());
    byDeclaration.SetDeclaration("void event_Door_OnCreate()");
    EXPECT_FALSE(byDeclaration.Bind());
    EXPECT_EQ(byDeclaration.GetFunctionId(), -1);
}

TEST_F(ScriptEvents, PreprocessedFormsCompileAndRun) {
    // Goes through the forms the preprocessor rewrites: foreach over handles, and a cast written
    // with as. Both sender and self name the handler's single argument, so once the null is
    // replaced the array holds the same door twice and each loop logs two lines.
    ASSERT_TRUE(Build({{"a", R"(
event Door.OnCreate {
    array<Object@> objs = {sender, null};
    @objs[1] = self;
    foreach (Object@ o in objs) log('each ' + o.name);
    foreach (Object@ o in objs) {
        Object@ same = o as Object;
        log('cast ' + same.name);
    }
}
)"}}));
    Owner door(engine, "door");
    vylAngelScriptEvent event;
    ASSERT_TRUE(event.BindEvent("Door", kScriptOnCreate));
    EXPECT_TRUE(door.Fire(event, [&door](qrScriptContext& c) { c.SetArgObject(0, door.self.handle); }));
    EXPECT_EQ(lines, (std::vector<std::string>{"each door", "each door", "cast door", "cast door"}));
}

TEST_F(ScriptEvents, BindingFailsQuietlyWithoutAHandler) {
    ASSERT_TRUE(Build({{"a", "event Door.OnMouseClick {}"}}));
    vylAngelScriptEvent event;
    EXPECT_FALSE(event.BindEvent("Door", 16));
    EXPECT_FALSE(event.BindEvent("", kScriptOnMouseClick));
    EXPECT_FALSE(event.BindEvent("Window", kScriptOnMouseClick));
    EXPECT_FALSE(event.Bind()); // no declaration
    // The failed attempts above leave the event usable: the same object binds as soon as a name
    // and id match a handler.
    EXPECT_TRUE(event.BindEvent("Door", kScriptOnMouseClick));

    // Rebuilt without the declaration: binding fails, and the old binding runs nothing (the
    // new build may have given its id to another function).
    ASSERT_TRUE(Build({{"a", "void other(Object@ o, const MouseButton b, const float x, const float y) "
                             "{ log('wrong function'); }"}}));
    // The function in the new build takes the same parameters as the old handler, so if the old id
    // were accepted it would run and log its line. The empty list of lines shows that prepare
    // turned the stale binding down.
    vylAngelScriptEvent again;
    EXPECT_FALSE(again.BindEvent("Door", kScriptOnMouseClick));
    Owner door(engine, "door");
    EXPECT_LT(door.context->Prepare(&event), 0);
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(messages.empty());

    // Without the engine nothing binds.
    vylScriptEngineHolder::Destroy();
    EXPECT_FALSE(again.BindEvent("Door", kScriptOnMouseClick));
}

TEST_F(ScriptEvents, AnUnpreparedContextRunsNothing) {
    ASSERT_TRUE(Build({{"a", "event Door.OnCreate { log('ran'); }"}}));
    Owner door(engine, "door");
    vylAngelScriptEvent event;
    ASSERT_TRUE(event.BindEvent("Door", kScriptOnCreate));
    // Executing without a prepare fails without a message and keeps the event bound, unlike a
    // failure inside the handler. The same holds for a null context.
    EXPECT_FALSE(event.Execute(door.context.get()));
    EXPECT_FALSE(event.Execute(nullptr));
    EXPECT_TRUE(event.IsBound());
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(messages.empty());
}

// An owner whose context was prepared before its engine was replaced (another story's engine
// installed) runs nothing through that context: its engine, and the deadline it keeps, are gone.
TEST_F(ScriptEvents, AContextThatOutlivedItsEngineRunsNothing) {
    ASSERT_TRUE(Build({{"a", "event Door.OnCreate { log('ran'); }"}}));
    Owner door(engine, "door");
    vylAngelScriptEvent event;
    ASSERT_TRUE(event.BindEvent("Door", kScriptOnCreate));
    // No argument is set: the context, never run, would keep its reference after its engine went.
    ASSERT_GE(door.context->Prepare(&event), 0);
    InstallEngine();
    // Both ways in are tried, the context directly and the event, since the context was validly
    // prepared and only the change of engine makes it unusable.
    EXPECT_LT(door.context->Execute(), 0);
    EXPECT_FALSE(event.Execute(door.context.get()));
    EXPECT_TRUE(lines.empty());
}

TEST_F(ScriptEvents, AnEndlessHandlerTimesOutIsUnboundAndTheStoryGoesOn) {
    // Each pass of the loop moves the clock by 10 ms, so the handler reaches its deadline after a
    // fixed number of passes and without real waiting.
    ASSERT_TRUE(Build({{"a", "event Door.OnUpdate { while (true) advance(10); }\n"
                             "event Hall.OnUpdate { log('hall ' + elapsed); }"}}));
    Owner door(engine, "door");
    Owner hall(engine, "hall");
    vylAngelScriptEvent endless;
    vylAngelScriptEvent fine;
    ASSERT_TRUE(endless.BindEvent("Door", kScriptOnUpdate));
    ASSERT_TRUE(fine.BindEvent("Hall", kScriptOnUpdate));
    const std::uint32_t start = GetTickCount();
    auto args = [](StandIn& s) {
        return [&s](qrScriptContext& c) {
            c.SetArgObject(0, s.handle);
            c.SetArgFloat(1, 0.5f);
        };
    };
    EXPECT_FALSE(door.Fire(endless, args(door.self)));
    // The upper bound leaves 100 ms, ten passes of this loop, for the pass in which the deadline
    // is noticed.
    const std::uint32_t ran = GetTickCount() - start;
    EXPECT_GE(ran, vylAngelScriptEngine::kTimeout);
    EXPECT_LE(ran, vylAngelScriptEngine::kTimeout + 100);
    EXPECT_FALSE(endless.IsBound());
    EXPECT_TRUE(Messaged(2, "Script: The script was aborted due to timing out."));
    EXPECT_NE(LogText().find("[Error] Script: The script was aborted due to timing out."), std::string::npos);

    // The next frame: the broken handler stays quiet, the others run.
    EXPECT_FALSE(door.Fire(endless, args(door.self)));
    // The clock has not moved, which shows that the second firing ended at the bound check and did
    // not run into the timeout again.
    EXPECT_EQ(GetTickCount(), start + ran);
    EXPECT_TRUE(hall.Fire(fine, args(hall.self)));
    EXPECT_EQ(lines, std::vector<std::string>{"hall 0.5"});
    // The owner's context serves its next handler.
    ASSERT_TRUE(endless.BindEvent("Hall", kScriptOnUpdate));
    // The context that was aborted is prepared again with another handler and completes, so an
    // abort does not use up the owner's context.
    EXPECT_TRUE(door.Fire(endless, args(door.self)));
}

TEST_F(ScriptEvents, TheDeadlineHoldsAcrossTheWrapOfTheTickCount) {
    ASSERT_TRUE(
        Build({{"a", "int ticks = 0;\nevent Door.OnShow { while (true) { advance(1); ticks++; } }"}}));
    // The count wraps to 0 after 2001 ms, in the middle of the run. The start plus 5000 wraps to
    // 2999, far below the start, so comparing the clock with that sum directly would stop the loop
    // on its first pass instead of after five seconds.
    win32::UseManualTickCount(0xFFFFFFFFu - 2000);
    Owner door(engine, "door");
    vylAngelScriptEvent event;
    ASSERT_TRUE(event.BindEvent("Door", kScriptOnShow));
    EXPECT_FALSE(door.Fire(event, [&door](qrScriptContext& c) {
        c.SetArgObject(0, door.self.handle);
        c.SetArgFloat(1, 0.0f);
    }));
    // The global keeps its value after the abort, so a separate statement can read how many passes
    // were made.
    ASSERT_TRUE(engine->ExecuteString("log('' + ticks)"));
    ASSERT_EQ(lines.size(), 1u);
    const int ticks = std::stoi(lines[0]);
    // The clock is read at every loop pass: the first pass past the deadline is the last.
    EXPECT_EQ(ticks, 5001);
}

TEST_F(ScriptEvents, AHandlerHoldingMoreThanTheLimitIsAbortedUnboundAndGivesItBack) {
    // Each array takes 262144 * 4 bytes, one megabyte. Nine passes of 100 ms are under a second,
    // so the memory limit is reached long before the five-second deadline and the message cannot
    // be the timeout's.
    ASSERT_TRUE(Build({{"a", "event Door.OnCreate {\n"
                             "  array<array<int>@> held;\n"
                             "  while (true) {\n"
                             "    held.insertLast(array<int>(262144));\n"
                             "    log('' + held.length());\n"
                             "    advance(100);\n"
                             "  }\n"
                             "}"}}));
    const std::size_t before = ASMemoryInUse();
    const MemoryLimit limit(before + (std::size_t{8} << 20));
    Owner door(engine, "door");
    vylAngelScriptEvent event;
    ASSERT_TRUE(event.BindEvent("Door", kScriptOnCreate));
    EXPECT_FALSE(door.Fire(event, [&door](qrScriptContext& c) { c.SetArgObject(0, door.self.handle); }));
    // Eight arrays of a megabyte, and the one that passed the limit.
    EXPECT_LE(lines.size(), 9u);
    EXPECT_FALSE(event.IsBound());
    EXPECT_EQ(messages, (std::vector<std::pair<int, std::string>>{{2, OutOfMemoryMessage()}}));
    EXPECT_NE(LogText().find("[Error] " + OutOfMemoryMessage()), std::string::npos);
    // Less than one array's size is left over, so the abort released the local array together with
    // the arrays it held.
    EXPECT_LT(ASMemoryInUse(), before + (std::size_t{1} << 20));
}

TEST_F(ScriptEvents, AnArrayLargerThanTheLimitIsRefusedAsAScriptException) {
    const MemoryLimit limit(ASMemoryInUse() + (std::size_t{8} << 20));
    messages.clear();
    // 4194304 ints of 4 bytes are 16 MB against 8 MB of room. A single allocation asks for all of
    // it, so it is refused on the spot; the message is the exception's text, not the one of an
    // aborted run.
    EXPECT_FALSE(engine->ExecuteString("array<int> huge(4194304); log('made');"));
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(messages, (std::vector<std::pair<int, std::string>>{{2, "Out of memory"}}));
}

TEST_F(ScriptEvents, StringsAreMeasuredOnTheHeapAndBoundToo) {
    const MemoryLimit limit(ASMemoryInUse() + (std::size_t{8} << 20));
    messages.clear();
    EXPECT_FALSE(
        engine->ExecuteString("string chunk; chunk.resize(1048576); string grown;\n"
                              "while (true) { grown += chunk; log('' + grown.length()); advance(100); }"));
    // Each pass adds 1 MB and logs once, so the limit in whole megabytes bounds the number of
    // lines; the 2 allows for rounding and the last pass.
    EXPECT_LE(lines.size(), (ASMemoryLimit() >> 20) + 2);
    // The append that would pass the limit is refused before it allocates.
    EXPECT_TRUE(Messaged(2, "Out of memory"));
    EXPECT_TRUE(engine->ExecuteString("log('after')"));
    EXPECT_EQ(lines.back(), "after");
}

// Sizes in a script's text, in bytes: "{over}" more than the whole limit, "{third}" and
// "{quarter}" a little more than that part of it.
std::string WithSizes(std::string script) {
    // With a limit of 8 MB, "{third}" is about 3.67 MB: two fit at 7.33 MB and a third one would
    // make 11 MB. "{quarter}" doubles once to just over half the limit and a second doubling
    // passes it.
    const std::size_t limit = ASMemoryLimit();
    const std::pair<const char*, std::size_t> sizes[] = {
        {"{over}", limit + 1}, {"{third}", limit / 3 + (1 << 20)}, {"{quarter}", limit / 4 + 1}};
    for (const auto& [name, size] : sizes) {
        // The search starts from the beginning again after each replacement, which ends because
        // the digits put in contain no placeholder.
        for (std::size_t at = script.find(name); at != std::string::npos; at = script.find(name))
            script.replace(at, std::string(name).size(), std::to_string(size));
    }
    return script;
}

// Without a loop the line callback never runs: every operation that grows or copies a string
// asks first, and the one that would pass the limit is refused before it allocates, leaving
// its operands as they were (which the script sees once it catches the exception).
TEST_F(ScriptEvents, StraightLineCodeIsRefusedBeforeItTakesMoreThanTheLimit) {
    ASSERT_TRUE(Build({{"a", "void nothing() {}"}}));
    const MemoryLimit limit(ASMemoryInUse() + (std::size_t{8} << 20));
    // Each script catches the refusal itself and logs in the catch block, so the logged line shows
    // both that an exception came and what the operands held at that point. In the second case,
    // for example, the first two strings keep their new size and the third still has length 0. The
    // variant's logged length of 1 means that already its first append was refused.
    const struct {
        const char* what;
        const char* script;
        const char* logged;
    } cases[] = {
        {"one resize past the limit",
         "string a = 'x';\n try { a.resize({over}); } catch { log('' + a.length()); }", "1"},
        {"resizes that pass it together",
         "string a; string b; string c;\n"
         "try { a.resize({third}); b.resize({third}); c.resize({third}); }\n"
         "catch { log(a.length() + ' ' + b.length() + ' ' + c.length()); }",
         "{third} {third} 0"},
        {"a string doubled, written out",
         "string s; s.resize({quarter});\n try { s += s; s += s; s += s; s += s; } catch { log('' + "
         "s.length()); }",
         "@half"},
        {"a number appended to a full string, which doubles its buffer",
         "string s; s.resize({third});\n try { s += 1.5; } catch { log('' + s.length()); }", "{third}"},
        {"copies",
         "string s; s.resize({third});\n try { string a = s; string b = s; } catch { log('copies'); }",
         "copies"},
        {"joined", "string s; s.resize({third});\n try { string t = s + s + s; } catch { log('joined'); }",
         "joined"},
        {"parts taken",
         "string s; s.resize({third});\n try { string a = s.substr(0); string b = s.substr(0); } catch { "
         "log('parts'); }",
         "parts"},
        {"inserted", "string s; s.resize({third});\n try { s.insert(0, s); } catch { log('' + s.length()); }",
         "{third}"},
        {"a variant's text joined",
         "Variant@ v = Variant('x'); string s; s.resize({third});\n"
         "try { v += s; v += s; } catch { log('' + v.AsString().length()); }",
         "1"},
        {"variants copied",
         "string s; s.resize({third});\n try { Variant@ a = Variant(s); Variant@ b = Variant(a); } catch { "
         "log('variants'); }",
         "variants"},
        {"an integer formatted to a width",
         "try { string a = formatInt(1, '', {over}); } catch { log('int'); }", "int"},
        {"an unsigned integer formatted to a width",
         "try { string a = formatUInt(1, '', {over}); } catch { log('uint'); }", "uint"},
        {"a float formatted to a precision",
         "try { string a = formatFloat(1, '', 0, {over}); } catch { log('float'); }", "float"},
    };
    for (const auto& c : cases) {
        lines.clear();
        messages.clear();
        const std::size_t heap = ASHeapInUse();
        std::string logged = WithSizes(c.logged);
        // After the first doubling succeeds and the second is refused, the string is exactly twice
        // "{quarter}" long. That is computed from the rounded size, since half the limit would be
        // off by a byte or more.
        if (logged == "@half") logged = std::to_string(2 * std::stoul(WithSizes("{quarter}")));
        // True, and no message below: an exception the script catches is not a failed run.
        EXPECT_TRUE(engine->ExecuteString(WithSizes(c.script))) << c.what;
        EXPECT_EQ(lines, std::vector<std::string>{logged}) << c.what;
        EXPECT_TRUE(messages.empty()) << c.what;
        // The strings were megabytes long, so a growth below one megabyte shows that they were
        // freed when the statement ended.
        EXPECT_LT(ASHeapInUse(), heap + (std::size_t{1} << 20)) << c.what;
    }
    // Uncaught, the refusal stops the script with the exception.
    lines.clear();
    EXPECT_FALSE(engine->ExecuteString(WithSizes("string a; a.resize({over}); log('grown');")));
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(Messaged(2, "Out of memory"));
}

// The heap is measured from the build, not from each run: what one run keeps counts at the
// next, whether the line callback finds it (objects the bindings made) or the growing string
// does (a string in a global).
TEST_F(ScriptEvents, WhatOneRunKeepsCountsAtTheNext) {
    const struct {
        const char* what;
        const char* script;
        std::string stoppedWith;
    } cases[] = {
        {"a global string",
         "string kept;\n"
         "event Door.OnUpdate { string chunk; chunk.resize(1048576); kept += chunk; }",
         "Script: (2) : Out of memory "},
        {"strings in a global array",
         "array<string> kept;\n"
         "event Door.OnUpdate { string chunk; chunk.resize(1048576); kept.insertLast(chunk); }",
         "Script: (2) : Out of memory "},
        {"joined strings kept by objects in a global array",
         "class Box { string text; Box(const string &in chunk) { text = chunk + chunk; } }\n"
         "array<Box@> kept;\n"
         "event Door.OnUpdate { string chunk; chunk.resize(524288); kept.insertLast(Box(chunk)); }",
         "Script: (1) : Out of memory "},
        {"variant texts in a global array",
         "array<Variant@> kept;\n"
         "event Door.OnUpdate { string chunk; chunk.resize(1048576); kept.insertLast(Variant(chunk)); }",
         "Script: (2) : Out of memory "},
        {"variants in a global array",
         "array<array<Variant@>@> kept;\n"
         "event Door.OnUpdate { array<Variant@> batch(4096);\n"
         "  for (uint i = 0; i < batch.length(); ++i) @batch[i] = Variant(i);\n"
         "  kept.insertLast(batch); advance(vylHeapReadInterval); }",
         ""},
    };
    for (const auto& c : cases) {
        std::string script = c.script;
        // One millisecond more than the interval, so that advancing by it inside the handler makes
        // the next reading of the heap due.
        const std::string interval = std::to_string(vylAngelScriptEngine::kHeapReadInterval + 1);
        if (const auto at = script.find("vylHeapReadInterval"); at != std::string::npos)
            script.replace(at, std::string("vylHeapReadInterval").size(), interval);
        ASSERT_TRUE(Build({{"a", script}})) << c.what;
        // Set after the build, so that the 8 MB of room do not include what the build itself
        // holds. Each case builds again, which drops the globals of the case before.
        const MemoryLimit limit(ASMemoryHeld() + (std::size_t{8} << 20));
        const std::size_t heap = ASHeapInUse();
        Owner door(engine, "door");
        vylAngelScriptEvent event;
        ASSERT_TRUE(event.BindEvent("Door", kScriptOnUpdate)) << c.what;
        int runs = 0;
        // A run counts only if it succeeds, and the first refusal ends the loop. At about 1 MB a
        // run that comes after a handful; the 100 only keeps a limit that fails to work from
        // looping on.
        while (runs < 100 && door.Fire(event, [&door](qrScriptContext& context) {
            context.SetArgObject(0, door.self.handle);
            context.SetArgFloat(1, 0.0f);
        }))
            ++runs;
        EXPECT_LT(runs, 100) << c.what;
        // What the scripts may keep is the limit itself; the extra 2 MB allow for the strings in
        // use by the run that was stopped.
        EXPECT_LT(ASHeapInUse(), heap + ASMemoryLimit() + (std::size_t{2} << 20)) << c.what;
        const std::string stopped = c.stoppedWith.empty() ? OutOfMemoryMessage() : c.stoppedWith;
        EXPECT_TRUE(Messaged(2, stopped)) << c.what;
    }
}

// What the debug console shows: the log's lines as the log tells them, and (through the
// fixture) the engine's messages.
struct LogLines : qrObserver<qrDebug> {
    // Registers for as long as the object lives. Copying is disabled because a copy would never
    // have been added, yet its destructor would remove itself.
    LogLines() { qrDebug::Instance()->AddObserver(this); }
    ~LogLines() override { qrDebug::Instance()->RemoveObserver(this); }
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;
    void OnDebugMessage(const std::string& text, int) override { texts.push_back(text); }
    std::vector<std::string> texts;
};

// A run stopped for its time or its memory is one error line of the log, and the console hears
// of it once, whether a handler or a statement was stopped.
TEST_F(ScriptEvents, ARunStoppedForItsTimeOrMemoryReachesTheConsoleOnce) {
    // There is no advance in this loop, so the manual clock stands still and only the memory limit
    // can end it.
    const char* const hoarding = "array<array<int>@> held; while (true) held.insertLast(array<int>(262144));";
    ASSERT_TRUE(Build({{"a", "event Door.OnUpdate { while (true) advance(10); }\n"
                             "event Hall.OnUpdate { " +
                                 std::string(hoarding) + " }"}}));
    const MemoryLimit limit(ASMemoryInUse() + (std::size_t{8} << 20));
    const std::string timedOut = "Script: The script was aborted due to timing out.";
    // The owner and event are made anew when the case runs, so each run starts with a bound
    // handler.
    auto handler = [this](const char* name) {
        return [this, name] {
            Owner owner(engine, name);
            vylAngelScriptEvent event;
            ASSERT_TRUE(event.BindEvent(name, kScriptOnUpdate));
            EXPECT_FALSE(owner.Fire(event, [&owner](qrScriptContext& c) {
                c.SetArgObject(0, owner.self.handle);
                c.SetArgFloat(1, 0.0f);
            }));
        };
    };
    auto statement = [this](const std::string& text) {
        return [this, text] { EXPECT_FALSE(engine->ExecuteString(text)); };
    };
    const struct {
        const char* what;
        std::function<void()> run;
        std::string message;
    } cases[] = {
        {"a handler out of time", handler("Door"), timedOut},
        {"a handler out of memory", handler("Hall"), OutOfMemoryMessage()},
        {"a statement out of time", statement("while (true) advance(10);"), timedOut},
        {"a statement out of memory", statement(hoarding), OutOfMemoryMessage()},
    };
    for (const auto& c : cases) {
        // Made inside the loop, so it hears only the log lines of its own case.
        const LogLines console;
        const auto count = [&c](const std::string& text) {
            std::size_t found = 0;
            for (std::size_t at = text.find(c.message); at != std::string::npos;
                 at = text.find(c.message, at + 1))
                ++found;
            return found;
        };
        // The log grows through the whole test and two cases share each message, so the count
        // before the run is needed to see that this run added exactly one.
        const std::size_t logged = count(LogText());
        messages.clear();
        c.run();
        const auto heard = [&c](const std::string& text) { return text == c.message; };
        const auto fromEngine =
            std::count_if(messages.begin(), messages.end(),
                          [&heard](const auto& message) { return heard(message.second); });
        const auto fromLog = std::count_if(console.texts.begin(), console.texts.end(), heard);
        // The console gets lines from two sources, the engine's messages and the log. The sum has
        // to be 1: at 0 the user hears nothing, and at 2 the same line appears twice. Which of the
        // two sources delivers it is left open.
        EXPECT_EQ(fromEngine + fromLog, 1) << c.what;
        EXPECT_EQ(count(LogText()), logged + 1) << c.what;
        EXPECT_NE(LogText().find("[Error] " + c.message), std::string::npos) << c.what;
    }
}

TEST_F(ScriptEvents, AnExceptionIsReportedWithItsLineAndUnbindsTheHandler) {
    std::string script = "event Door.OnCreate {\n";
    for (int line = 2; line < 12; ++line)
        script += "  log('line " + std::to_string(line) + "');\n";
    script += "  array<int> a; a[5] = 1;\n}\n";
    ASSERT_TRUE(Build({{"a", script}}));
    Owner door(engine, "door");
    vylAngelScriptEvent event;
    ASSERT_TRUE(event.BindEvent("Door", kScriptOnCreate));
    EXPECT_FALSE(door.Fire(event, [&door](qrScriptContext& c) { c.SetArgObject(0, door.self.handle); }));
    EXPECT_FALSE(event.IsBound());
    EXPECT_EQ(messages,
              (std::vector<std::pair<int, std::string>>{{2, "Script: (12) : Index out of bounds "}}));
    // The log has its own wording for the exception, longer than the message observers get, so the
    // two are checked separately.
    EXPECT_NE(LogText().find("[Error] Script: The script ended with an exception (Index out of bounds)"),
              std::string::npos);
    // All ten lines before the exception ran, and nothing was run twice.
    EXPECT_EQ(lines.size(), 10u);
}

TEST_F(ScriptEvents, ANestedRunGivesTheOuterHandlerItsOwnDeadlineBack) {
    ASSERT_TRUE(Build({{"a", "event Door.OnUpdate { advance(3000); fire('hall');\n"
                             "  for (int i = 0; i < 100; ++i) advance(30);\n"
                             "  log('door survived'); }\n"
                             "event Hall.OnUpdate { log('hall ran'); }"}}));
    // The outer handler uses 3000 ms before it fires the inner one and wants another 100 * 30 ms
    // after it. If the inner run left a fresh deadline behind, that would reach to 8000 ms and
    // 'door survived' would be logged.
    DoorAndHall pair(engine);
    firings["hall"] = [&pair] { EXPECT_TRUE(pair.hall.FireUpdate(pair.inner)); };
    // 6 s in all: the outer handler's 5 s hold, the inner run does not extend them.
    EXPECT_FALSE(pair.door.FireUpdate(pair.outer));
    EXPECT_EQ(lines, std::vector<std::string>{"hall ran"});
    // Only the handler that ran out of time is unbound; the inner one had finished within its own
    // run.
    EXPECT_FALSE(pair.outer.IsBound());
    EXPECT_TRUE(pair.inner.IsBound());
}

TEST_F(ScriptEvents, AHandlerMayFireAnotherEventOfItsOwnOwner) {
    ASSERT_TRUE(Build({{"a", "event Door.OnUpdate { log('update starts'); fire('click'); "
                             "log('update ends ' + sender.name + ' ' + elapsed); }\n"
                             "event Door.OnMouseClick { log('click ' + sender.name + ' ' + mouseX); "
                             "fire('deeper'); }\n"
                             "event Door.OnCreate { log('create ' + sender.name); }"}}));
    Owner door(engine, "door");
    vylAngelScriptEvent update;
    vylAngelScriptEvent click;
    vylAngelScriptEvent create;
    ASSERT_TRUE(update.BindEvent("Door", kScriptOnUpdate));
    ASSERT_TRUE(click.BindEvent("Door", kScriptOnMouseClick));
    ASSERT_TRUE(create.BindEvent("Door", kScriptOnCreate));
    // The click is fired through the same context that is still executing the update, and its
    // handler fires a third event in the same way. Each level must get the context back as it left
    // it.
    firings["click"] = [&] {
        EXPECT_TRUE(door.Fire(click, [&door](qrScriptContext& c) {
            c.SetArgObject(0, door.self.handle);
            c.SetArgDWord(1, 1);
            c.SetArgFloat(2, 4.0f);
            c.SetArgFloat(3, 2.0f);
        }));
    };
    firings["deeper"] = [&] {
        EXPECT_TRUE(door.Fire(create, [&door](qrScriptContext& c) { c.SetArgObject(0, door.self.handle); }));
    };
    // The last line of each frame reads sender and elapsed after the nested runs, so arguments
    // overwritten by the click would show there. The second frame checks that the context is ready
    // for a full prepare again.
    for (int frame = 0; frame < 2; ++frame) {
        lines.clear();
        EXPECT_TRUE(door.Fire(update, [&door](qrScriptContext& c) {
            c.SetArgObject(0, door.self.handle);
            c.SetArgFloat(1, 0.5f);
        }));
        EXPECT_EQ(lines, (std::vector<std::string>{"update starts", "click door 4", "create door",
                                                   "update ends door 0.5"}));
    }
    EXPECT_TRUE(update.IsBound());
    EXPECT_TRUE(click.IsBound());
    EXPECT_TRUE(create.IsBound());
    EXPECT_TRUE(messages.empty());
}

} // namespace

// What the player itself holds is never the scripts': a story whose pictures, sounds and pages
// grow the heap past the limit after its scripts were built still runs every handler, and its
// strings still grow.
TEST_F(ScriptEvents, ThePlayersOwnMemoryNeverCountsAgainstTheScripts) {
    ASSERT_TRUE(Build({{"a", "string kept;\n"
                             "event Door.OnUpdate {\n"
                             "  for (int i = 0; i < 3; ++i) advance(10);\n"
                             "  string chunk; chunk.resize(1048576); kept = chunk;\n"
                             "  log('' + kept.length());\n"
                             "}"}}));
    const MemoryLimit limit(ASMemoryHeld() + (std::size_t{8} << 20));
    const std::size_t size = ASMemoryLimit() + (std::size_t{16} << 20);
    // Larger than the whole limit by 16 MB, and allocated after the build from which the scripts'
    // memory is measured. Writing to it makes sure the memory is really used.
    const std::unique_ptr<char[]> playersOwn(new char[size]);
    std::memset(playersOwn.get(), 1, size);
    Owner door(engine, "door");
    vylAngelScriptEvent event;
    ASSERT_TRUE(event.BindEvent("Door", kScriptOnUpdate));
    // The handler assigns to the global instead of appending, so it holds 1 MB after every frame
    // and the scripts themselves stay well below the limit.
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_TRUE(door.Fire(event, [&door](qrScriptContext& c) {
            c.SetArgObject(0, door.self.handle);
            c.SetArgFloat(1, 0.0f);
        })) << frame;
    }
    EXPECT_TRUE(engine->ExecuteString("string s; s.resize(2097152); log('' + s.length());"));
    EXPECT_EQ(lines, (std::vector<std::string>{"1048576", "1048576", "1048576", "2097152"}));
    EXPECT_TRUE(messages.empty());
}

// A run that starts while another goes on (a handler a script fires, a statement it runs) keeps
// the outer run's watch of the heap: it reads the heap once the outer run's last reading is an
// interval old, and takes no base of its own, so what the outer run made still counts.
TEST_F(ScriptEvents, ARunNestedInAnotherKeepsTheOuterRunsWatchOfTheHeap) {
    // The call to touch() after the second advance gives the line callback another statement to
    // stop at, where a due reading can happen.
    ASSERT_TRUE(Build({{"a", "void touch() {}\n"
                             "event Door.OnUpdate { advance(60); fire('nested'); }\n"
                             "event Hall.OnUpdate { advance(60); touch(); }"}}));
    DoorAndHall pair(engine);
    const auto fire = [](Owner& owner, vylAngelScriptEvent& event) {
        return [&owner, &event] { EXPECT_TRUE(owner.FireUpdate(event)); };
    };
    const auto statement = [this](const char* text) {
        return [this, text] { EXPECT_TRUE(engine->ExecuteString(text)); };
    };
    const struct {
        const char* what;
        std::function<void()> outer;
        std::function<void()> nested;
        std::size_t reads;
    } cases[] = {
        // The outer handler's watch began as it started, 120 ms before the nested one calls.
        {"a handler a handler fires", fire(pair.door, pair.outer), fire(pair.hall, pair.inner), 1},
        // The statement reads the heap as it starts, for its base, and again in the handler.
        {"a handler a statement fires", statement("advance(60); fire('nested');"),
         fire(pair.hall, pair.inner), 2},
        // 60 ms into the handler: no reading yet, and no base for the statement.
        {"a statement a handler runs", fire(pair.door, pair.outer), statement("touch();"), 0},
    };
    for (const auto& c : cases) {
        // The scripts fire a fixed name, so changing the function behind it is enough to nest a
        // handler or a statement in the same outer run.
        firings["nested"] = c.nested;
        const std::size_t reads = ASHeapReads();
        c.outer();
        // The counter runs on through the whole program, so only the difference is compared. One
        // reading too many would mean that the nested run took a base of its own.
        EXPECT_EQ(ASHeapReads() - reads, c.reads) << c.what;
    }
    EXPECT_TRUE(messages.empty());
}

// Reading the heap takes time that grows with its free blocks: a handler that ends within its
// frame never reads it, however many frames it runs in; a run that lasts reads it now and then.
TEST_F(ScriptEvents, OnlyARunThatLastsReadsTheHeap) {
    ASSERT_TRUE(Build({{"a", "event Door.OnUpdate { int sum = 0; for (int i = 0; i < 100; ++i) sum += i; }\n"
                             "event Hall.OnUpdate { for (int i = 0; i < 10; ++i) advance(50); }"}}));
    const auto fire = [this](const char* name, int frames) {
        Owner owner(engine, name);
        vylAngelScriptEvent event;
        ASSERT_TRUE(event.BindEvent(name, kScriptOnUpdate));
        for (int frame = 0; frame < frames; ++frame) {
            // Time passes between the frames, outside a run. Over 50 frames that is a full second,
            // yet no reading becomes due, because the watch starts with each run. The loop inside
            // Door's handler does not move the clock.
            win32::AdvanceTickCount(20);
            EXPECT_TRUE(owner.Fire(event, [&owner](qrScriptContext& c) {
                c.SetArgObject(0, owner.self.handle);
                c.SetArgFloat(1, 0.02f);
            }));
        }
    };
    const std::size_t reads = ASHeapReads();
    fire("Door", 50);
    EXPECT_EQ(ASHeapReads(), reads);
    // Hall advances 10 * 50 ms within a single run, long enough for at least one reading.
    fire("Hall", 1);
    EXPECT_GT(ASHeapReads(), reads);
}
