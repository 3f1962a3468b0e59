// "Page", "Chapter", "ScreenPage" and "__Novel": the story's structure for scripts, and the
// story moved by deferred commands the story player carries out after the script returns.
#include <angelscript.h>
#include <angelscript/scriptarray.h>

#include <vector>

#include "assets/qrAssetManager.h"
#include "assets/qrTexture.h"
#include "bindings/ASObject.h"
#include "bindings/ASStoryTypes.h"
#include "platform/win32/CRuntime.h"
#include "script/ASVariant.h"
#include "script/vylAngelScriptEngine.h"
#include "story/gamestate/vylGameStateInfo.h"
#include "story/gamestate/vylGameStateManager.h"
#include "story/gamestate/vylGameStateProvider.h"
#include "story/vylChapter.h"
#include "story/vylPage.h"
#include "story/vylPageThread.h"
#include "story/vylProjectManager.h"
#include "story/vylScreenPage.h"
#include "story/vylStoryHost.h"
#include "story/vylStoryManager.h"
#include "story/vylStoryPlayer.h"

using namespace AngelScript;

namespace {

const char* const kPage = "page";
const char* const kChapter = "chapter";
const char* const kScreen = "screen";
// The unsigned form of -1, so an IndexOfPage answer of -1 reaches the script as this same value.
const std::uint32_t kNotFound = 0xFFFFFFFFu;

// The slots are written without releasing what they held, so the array is emptied first: that
// releases the old handles, and growing it again gives null slots. Items have to be plain
// pointers, which is why the callers unwrap or gather theirs into a vector.
template <class Handle, class Items>
void Fill(CScriptArray* array, const Items& items) {
    array->Resize(0);
    array->Resize(static_cast<asUINT>(items.size()));
    asUINT i = 0;
    for (auto* item : items)
        *static_cast<void**>(array->At(i++)) = new Handle(item);
}

// The script object arrives as the last argument under this calling convention, so self, or the
// unused pointer of __Novel, comes last in each function registered through here.
template <class Method>
void Register(asIScriptEngine* engine, const char* type, const char* declaration, Method function) {
    AS_CHECK(engine->RegisterObjectMethod(type, declaration, function, asCALL_CDECL_OBJLAST));
}

vylStoryHost* Application() {
    return vylStoryHost::GetCurrent();
}

vylStoryManager* Structure() {
    return vylStoryManager::Current();
}

// The silent check, for questions that have a sensible answer while no story plays. Methods that
// need a story go through Playing, which reports.
vylStoryPlayer* PlayingPlayer() {
    vylStoryHost* application = Application();
    if (!application || !application->GetStoryPlayer().IsRunning()) return nullptr;
    return &application->GetStoryPlayer();
}

// The player while a story plays; otherwise the method's "not playing" message.
vylStoryPlayer* Playing(const char* method) {
    // The message needs a current script engine; without one the result is still null, just
    // unreported. The caller has to test the pointer either way, as reporting doesn't leave the
    // C++ function.
    vylStoryPlayer* player = PlayingPlayer();
    if (!player && vylAngelScriptEngine::Current)
        vylAngelScriptEngine::Current->ReportError(
            std::string("Script error (") + method + "): Story is not playing", true);
    return player;
}

// ---------------------------------------------------------------- Page

std::string PageName(const ASPageHandle* self) {
    const vylPage* page = self->Use(kPage);
    return page ? page->GetName() : std::string();
}

// The scene is part of the page, so a page that is there always has one to hand out.
ASSceneHandle* PageScene(ASPageHandle* self) {
    vylPage* page = self->Use(kPage);
    return page ? ASSceneHandle::Make(&page->GetScene()) : nullptr;
}

// Asks only the page's own chapter, unlike NovelNextPage, which asks the whole story and can lead
// into the next chapter. A page without a chapter gives null.
ASPageHandle* PageNext(const ASPageHandle* self) {
    const vylPage* page = self->Use(kPage);
    const vylChapter* chapter = page ? page->GetChapter() : nullptr;
    return chapter ? ASPageHandle::Make(chapter->GetNextPage(page)) : nullptr;
}

ASPageHandle* PagePrevious(const ASPageHandle* self) {
    const vylPage* page = self->Use(kPage);
    const vylChapter* chapter = page ? page->GetChapter() : nullptr;
    return chapter ? ASPageHandle::Make(chapter->GetPreviousPage(page)) : nullptr;
}

void PageThreads(CScriptArray* array, const ASPageHandle* self) {
    const vylPage* page = self->Use(kPage);
    if (!page) return;
    // No emptying first, unlike Fill: the slots hold strings, and the assignment below replaces
    // their text without leaking anything. An array of five names given to a page with two threads
    // ends up with two.
    array->Resize(static_cast<asUINT>(page->GetThreads().size()));
    asUINT i = 0;
    for (const auto& thread : page->GetThreads())
        *static_cast<std::string*>(array->At(i++)) = thread->GetName();
}

// Changes only the flag. The colour and the picture aren't touched, though PageColor stops giving
// the page's own colour while the flag is off.
void PageEnableBackground(bool enable, ASPageHandle* self) {
    if (vylPage* page = self->Use(kPage)) page->GetBackground().SetCustom(enable);
}

qrColor PageColor(const ASPageHandle* self) {
    vylPage* page = self->Use(kPage);
    // Without a custom background the page's stored colour isn't what scripts are told; they get
    // one fixed colour, the same as for a missing page.
    if (!page || !page->GetBackground().IsCustom()) return qrColor(0xFF202020u);
    return page->GetBackground().GetCustomColor();
}

void PageSetColor(const qrColor& color, ASPageHandle* self) {
    vylPage* page = self->Use(kPage);
    if (!page) return;
    page->GetBackground().SetColor(color);
    // Without this flag PageColor would go on answering the fixed colour, and the colour just set
    // would not show up there.
    page->GetBackground().SetCustom(true);
}

std::string PageBackgroundImage(const ASPageHandle* self) {
    vylPage* page = self->Use(kPage);
    return page ? page->GetBackground().GetTextureName() : std::string();
}

bool PageSetBackgroundImageOver(const std::string& name, float seconds, ASPageHandle* self) {
    vylPage* page = self->Use(kPage);
    // The name is checked before the page is touched, so false means the background is as it was.
    // Exists() has to come before Instance() in this chain.
    if (!page || !qrAssetManager::Exists() ||
        !qrAssetManager::Instance()->HasEntry("Texture", name, qrAssetManager::kAnyCatalog))
        return false;
    const vylStoryManager* structure = Structure();
    vylPageBackground& background = page->GetBackground();
    // Only the page on the stage has a picture to fade from.
    if (structure && structure->GetCurrentPage() == page)
        background.FadeToImage(name, seconds);
    else
        background.SetImage(name, false);
    return true;
}

// A time of 0 takes the same path as a timed change: the page on the stage still goes through
// FadeToImage, any other through SetImage.
bool PageSetBackgroundImage(const std::string& name, ASPageHandle* self) {
    return PageSetBackgroundImageOver(name, 0.0f, self);
}

bool PageCanSave(const ASPageHandle* self) {
    const vylPage* page = self->Use(kPage);
    return page && page->CanSave();
}

bool PageCanLoad(const ASPageHandle* self) {
    const vylPage* page = self->Use(kPage);
    return page && page->CanLoad();
}

// Unsigned for scripts. NovelPageByUID compares in the same unsigned form, so a value from here
// finds its page again.
std::uint32_t PageUID(const ASPageHandle* self) {
    vylPage* page = self->Use(kPage);
    return page ? static_cast<std::uint32_t>(page->GetUID()) : 0;
}

std::string PageAsString(const ASPageHandle* self) {
    vylPage* page = self->Use(kPage);
    if (!page) return {};
    // Printed signed, whereas GetUID hands the number out unsigned: a UID of -2 reads "-2" in this
    // text but is 4294967294 as a value. A page named Intro with UID 12 reads "Intro [Page] (UID =
    // 12)".
    return page->GetName() + " [Page] (UID = " + win32::Format("%d", page->GetUID()) + ")";
}

ASChapterHandle* PageChapter(const ASPageHandle* self) {
    const vylPage* page = self->Use(kPage);
    return page ? ASChapterHandle::Make(page->GetChapter()) : nullptr;
}

// ---------------------------------------------------------------- Chapter

std::string ChapterName(const ASChapterHandle* self) {
    const vylChapter* chapter = self->Use(kChapter);
    return chapter ? chapter->GetName() : std::string();
}

void ChapterPages(CScriptArray* array, const ASChapterHandle* self) {
    const vylChapter* chapter = self->Use(kChapter);
    // Without a chapter the script's array keeps its old contents. NovelChapters differs: it
    // empties the array when there is no story.
    if (!chapter) return;
    std::vector<vylPage*> pages;
    for (unsigned i = 0; i < chapter->GetPageCount(); ++i)
        pages.push_back(chapter->GetPage(i));
    Fill<ASPageHandle>(array, pages);
}

// Pages count from 0. In a chapter of four, 3 is the last page and 4 gives null.
ASPageHandle* ChapterPageAt(std::uint32_t index, const ASChapterHandle* self) {
    const vylChapter* chapter = self->Use(kChapter);
    return chapter && index < chapter->GetPageCount() ? ASPageHandle::Make(chapter->GetPage(index)) : nullptr;
}

// The comparison is exact, including case, and the first match in page order wins when two pages
// share a name.
ASPageHandle* ChapterPageByName(const std::string& name, const ASChapterHandle* self) {
    const vylChapter* chapter = self->Use(kChapter);
    if (!chapter) return nullptr;
    for (unsigned i = 0; i < chapter->GetPageCount(); ++i)
        if (chapter->GetPage(i)->GetName() == name) return ASPageHandle::Make(chapter->GetPage(i));
    return nullptr;
}

std::uint32_t ChapterPageOrder(ASPageHandle* page, const ASChapterHandle* self) {
    // AngelScript passes a handle argument with a reference that the called function has to give
    // back. The holder comes before the first return, so each way out is covered.
    ASHeld<ASPageHandle> held(page);
    const vylChapter* chapter = self->Use(kChapter);
    if (!chapter || !page || !page->Get()) return kNotFound;
    return static_cast<std::uint32_t>(chapter->IndexOfPage(page->Get()));
}

std::uint32_t ChapterPageCount(const ASChapterHandle* self) {
    const vylChapter* chapter = self->Use(kChapter);
    return chapter ? chapter->GetPageCount() : 0;
}

ASPageHandle* ChapterPageBefore(ASPageHandle* page, const ASChapterHandle* self) {
    ASHeld<ASPageHandle> held(page);
    const vylChapter* chapter = self->Use(kChapter);
    // A negative index means the page isn't in this chapter. Such a page has no neighbour here, so
    // it is refused before the chapter is asked for one.
    if (!chapter || !page || chapter->IndexOfPage(page->Get()) < 0) return nullptr;
    return ASPageHandle::Make(chapter->GetPreviousPage(page->Get()));
}

// The mirror of ChapterPageBefore, with the same rule for pages of other chapters.
ASPageHandle* ChapterPageAfter(ASPageHandle* page, const ASChapterHandle* self) {
    ASHeld<ASPageHandle> held(page);
    const vylChapter* chapter = self->Use(kChapter);
    if (!chapter || !page || chapter->IndexOfPage(page->Get()) < 0) return nullptr;
    return ASPageHandle::Make(chapter->GetNextPage(page->Get()));
}

std::string ChapterAsString(const ASChapterHandle* self) {
    const vylChapter* chapter = self->Use(kChapter);
    return chapter ? chapter->GetName() + " [Chapter]" : std::string();
}

// ---------------------------------------------------------------- ScreenPage

std::string ScreenName(const ASScreenHandle* self) {
    const vylScreenPage* screen = self->Use(kScreen);
    return screen ? screen->GetName() : std::string();
}

// A screen carries a scene of its own, as a page does, so scripts walk its layers and objects
// through the same __Scene type.
ASSceneHandle* ScreenScene(ASScreenHandle* self) {
    vylScreenPage* screen = self->Use(kScreen);
    return screen ? ASSceneHandle::Make(&screen->GetScene()) : nullptr;
}

std::string ScreenAsString(const ASScreenHandle* self) {
    vylScreenPage* screen = self->Use(kScreen);
    if (!screen) return {};
    return screen->GetName() + " [Screen] (UID = " + win32::Format("%d", screen->GetUID()) + ")";
}

std::uint32_t ScreenUID(const ASScreenHandle* self) {
    vylScreenPage* screen = self->Use(kScreen);
    return screen ? static_cast<std::uint32_t>(screen->GetUID()) : 0;
}

// ---------------------------------------------------------------- __Novel

vylPage* CurrentPage() {
    // Null both without a story structure and while the structure has no current page. Callers
    // have to allow for null even when a player is running.
    const vylStoryManager* structure = Structure();
    return structure ? structure->GetCurrentPage() : nullptr;
}

// __Novel has no state of its own. The object pointer that AngelScript passes last goes unnamed
// here, and the answer is read from the story structure at each call.
ASPageHandle* NovelCurrentPage(const void*) {
    return ASPageHandle::Make(CurrentPage());
}

// Where NextPage goes: on a chapter's last page, the next chapter's first page.
ASPageHandle* NovelNextPage(const void*) {
    const vylStoryManager* structure = Structure();
    return structure ? ASPageHandle::Make(structure->GetNextPage(CurrentPage())) : nullptr;
}

ASChapterHandle* NovelNextChapter(const void*) {
    const vylStoryManager* structure = Structure();
    // The destination resolves to a page, and the chapter is read from that page. It is the same
    // destination that NovelNextChapterJump queues. If it leads to no page, there is no next
    // chapter to give.
    const vylPage* page = structure ? structure->ResolveDestination(vylStoryManager::kNextChapter) : nullptr;
    return page ? ASChapterHandle::Make(page->GetChapter()) : nullptr;
}

ASChapterHandle* NovelCurrentChapter(const void*) {
    const vylPage* page = CurrentPage();
    return page ? ASChapterHandle::Make(page->GetChapter()) : nullptr;
}

ASChapterHandle* NovelChapterAt(std::uint32_t index, const void*) {
    const vylStoryManager* structure = Structure();
    return structure && index < structure->GetChapterCount()
               ? ASChapterHandle::Make(structure->GetChapter(index))
               : nullptr;
}

// The first chapter with exactly this name, in story order; a later one of the same name can be
// reached by index only.
ASChapterHandle* NovelChapterByName(const std::string& name, const void*) {
    const vylStoryManager* structure = Structure();
    if (!structure) return nullptr;
    for (unsigned i = 0; i < structure->GetChapterCount(); ++i)
        if (structure->GetChapter(i)->GetName() == name)
            return ASChapterHandle::Make(structure->GetChapter(i));
    return nullptr;
}

// Walks the chapters in order and the pages within each, stopping at the first match. If chapters
// 0 and 2 both have a page named Intro, the search by name gives the one in chapter 0.
template <class Match>
vylPage* FindPage(Match match) {
    const vylStoryManager* structure = Structure();
    if (!structure) return nullptr;
    for (unsigned c = 0; c < structure->GetChapterCount(); ++c) {
        const vylChapter* chapter = structure->GetChapter(c);
        for (unsigned p = 0; p < chapter->GetPageCount(); ++p)
            if (match(chapter->GetPage(p))) return chapter->GetPage(p);
    }
    return nullptr;
}

ASPageHandle* NovelPageByName(const std::string& name, const void*) {
    return ASPageHandle::Make(FindPage([&name](vylPage* page) { return page->GetName() == name; }));
}

ASPageHandle* NovelPageByUID(std::uint32_t uid, const void*) {
    // Compared unsigned because that is how GetUID gave the number to the script; a page with UID
    // -2 matches 4294967294.
    return ASPageHandle::Make(
        FindPage([uid](vylPage* page) { return static_cast<std::uint32_t>(page->GetUID()) == uid; }));
}

void NovelChapters(CScriptArray* array, const void*) {
    std::vector<vylChapter*> chapters;
    if (const vylStoryManager* structure = Structure())
        for (unsigned i = 0; i < structure->GetChapterCount(); ++i)
            chapters.push_back(structure->GetChapter(i));
    // Filled even without a story, so the array comes back empty and not with whatever it held
    // before.
    Fill<ASChapterHandle>(array, chapters);
}

std::uint32_t NovelChapterCount(const void*) {
    const vylStoryManager* structure = Structure();
    return structure ? structure->GetChapterCount() : 0;
}

// True means the command was queued, not that it was carried out. What value stands for depends on
// the kind: a destination constant or a page's UID for a page change, a screen's UID for opening
// one, and 0 where nothing is needed.
bool Queue(const char* method, std::int32_t kind, std::int32_t value) {
    vylStoryPlayer* player = Playing(method);
    if (!player) return false;
    vylStoryCommand command;
    command.kind = kind;
    command.value = value;
    player->QueueCommand(command);
    return true;
}

bool NovelNext(void*) {
    return Queue("NextPage", vylStoryCommand::kChangePage, vylStoryManager::kNextPage);
}

bool NovelNextChapterJump(void*) {
    return Queue("NextChapter", vylStoryCommand::kChangePage, vylStoryManager::kNextChapter);
}

// The answer of Queue is dropped because the script method returns nothing; a story that isn't
// playing is still reported.
void NovelExit(void*) {
    Queue("Exit", vylStoryCommand::kExit, 0);
}

// Not queued, unlike the page changes: the player is asked directly, and the result is its own
// answer. Only threads of the current page can be found.
bool NovelPlayThread(const std::string& name, void*) {
    vylStoryPlayer* player = Playing("PlayThread");
    vylPage* page = CurrentPage();
    vylPageThread* thread = player && page ? page->FindThread(name) : nullptr;
    // A thread is looked up only when there is a player, so a thread that isn't null means the
    // player isn't null either.
    return thread && player->PlayThread(thread);
}

bool NovelChangePage(ASPageHandle* page, void*) {
    ASHeld<ASPageHandle> held(page);
    if (!page) return false;
    vylPage* target = page->Use(kPage);
    // The command carries the page's UID, not the handle or a pointer, so the script's handle may
    // go away before the command is carried out.
    return target && Queue("ChangePage", vylStoryCommand::kChangePage, target->GetUID());
}

// Asks through PlayingPlayer and not Playing, so a script may call it at any time; outside a
// running story the answer is false, with no error.
bool NovelIsWaiting(const void*) {
    const vylStoryPlayer* player = PlayingPlayer();
    return player && player->IsWaiting();
}

// Goes straight to the player without a queued command. Scripts know the method as GoToLabel,
// while the message for a story that isn't playing spells it GotoLabel.
bool NovelGotoLabel(const std::string& name, void*) {
    vylStoryPlayer* player = Playing("GotoLabel");
    return player && player->GotoLabel(name);
}

ASVariant& NovelVariable(const std::string& name, const void*) {
    ASVariant* variable = vylProjectManager::Exists()
                              ? vylProjectManager::Instance()->GetGameMemory().GetVariable(name, true)
                              : nullptr;
    if (!variable) {
        // The method returns a reference, so something has to be returned even after the error is
        // raised; ASNoVariable() supplies it.
        ASRaise("No game memory");
        return ASNoVariable();
    }
    return *variable;
}

bool NovelOpenScreen(ASScreenHandle* screen, void*) {
    ASHeld<ASScreenHandle> held(screen);
    if (!screen) return false;
    vylScreenPage* target = screen->Use(kScreen);
    // Opening is queued by UID, as for pages, so the screen handle need not outlive the call.
    return target && Queue("Story.OpenScreen", vylStoryCommand::kOpenScreen, target->GetUID());
}

bool NovelOpenScreenByName(const std::string& name, void*) {
    // Tested before the search so that a stopped story is reported even when the name matches no
    // screen. With the story playing, an unknown name gives false without a message.
    if (!Playing("Story.OpenScreen")) return false;
    for (const auto& screen : Structure()->GetScreens())
        if (screen->GetName() == name)
            return Queue("Story.OpenScreen", vylStoryCommand::kOpenScreen, screen->GetUID());
    return false;
}

bool NovelCloseScreen(void*) {
    if (!Playing("Story.CloseScreen")) return false;
    // With no screen open there is nothing to queue. A screen the same script has just asked to
    // open doesn't count yet, as its command is still waiting.
    if (!Structure()->GetTopScreen()) return false;
    return Queue("Story.CloseScreen", vylStoryCommand::kCloseScreen, 0);
}

void NovelScreens(CScriptArray* array, void*) {
    std::vector<vylScreenPage*> screens;
    if (const vylStoryManager* structure = Structure())
        for (const auto& screen : structure->GetScreens())
            screens.push_back(screen.get());
    // Runs with or without a story, so without one the array comes back empty.
    Fill<ASScreenHandle>(array, screens);
}

std::uint32_t NovelScreenCount(const void*) {
    const vylStoryManager* structure = Structure();
    return structure ? static_cast<std::uint32_t>(structure->GetScreens().size()) : 0;
}

// Null without a host, and possibly with one too, so its callers test it before asking about a
// slot.
vylGameStateProvider* Provider() {
    vylStoryHost* application = Application();
    return application ? application->GetGameStateManager().GetProvider() : nullptr;
}

bool NovelHasGameState(std::uint32_t slot, const void*) {
    if (!Playing("HasGameState")) return false;
    vylGameStateProvider* provider = Provider();
    return provider && provider->HasState(static_cast<int>(slot));
}

// Three kinds of answer: an empty text when no story plays, the word "null" when the slot has no
// information or no thumbnail, and otherwise the thumbnail's texture name.
std::string NovelThumbnail(std::uint32_t slot, const void*) {
    if (!Playing("GetGameStateThumbnail")) return {};
    vylGameStateProvider* provider = Provider();
    const vylGameStateInfo* info = provider ? provider->GetStateInfo(static_cast<int>(slot)) : nullptr;
    if (!info || !info->thumbnail) return "null";
    return info->thumbnail->GetName();
}

bool NovelSaveTitled(std::uint32_t slot, const std::string& title, void*) {
    if (!Playing("SaveGameState")) return false;
    // The saved games keep their titles, in memory and on disk, for longer than any script runs.
    if (!ASTextFits(title, "A title", kASMaxTitleLength)) return false;
    // Saves at once and returns the result, where a load is only queued. The host can't be null
    // here, since Playing got its player from it.
    return Application()->GetGameStateManager().SaveState(static_cast<int>(slot), title);
}

// A save without a title is a save with an empty one, so both script methods share the same
// checks.
bool NovelSave(std::uint32_t slot, void* self) {
    return NovelSaveTitled(slot, "", self);
}

bool NovelLoad(std::uint32_t slot, void*) {
    vylStoryPlayer* player = Playing("LoadGameState");
    if (!player) return false;
    // The load replaces the page and rebuilds every script: never under the running one. It
    // is queued, and the answer is whether the slot holds a game this page may load and the
    // load would restore.
    vylGameStateProvider* provider = Provider();
    const vylPage* page = CurrentPage();
    // A current page may forbid loading, but having no current page doesn't stand in the way. A
    // refusal here is silent; only a story that isn't playing is reported.
    if (!provider || (page && !page->CanLoad()) || !provider->CanLoad(static_cast<int>(slot))) return false;
    vylStoryCommand command;
    command.kind = vylStoryCommand::kLoadGame;
    // The slot number travels in the field that holds a UID for the other commands; the kind tells
    // the player how to read it.
    command.value = static_cast<std::int32_t>(slot);
    player->QueueCommand(command);
    return true;
}

} // namespace

// Needs __Scene registered beforehand, because GetScene names it. GetChapter is left out here, as
// the type Chapter doesn't exist yet when RegisterStoryBindings gets to this step.
void RegisterPageBindings(asIScriptEngine* engine) {
    const char* type = "Page";
    ASPageHandle::RegisterType(engine, type);
    Register(engine, type, "string get_name() const", asFUNCTION(PageName));
    Register(engine, type, "__Scene@ GetScene()", asFUNCTION(PageScene));
    Register(engine, type, "Page@ GetNextPage() const", asFUNCTION(PageNext));
    Register(engine, type, "Page@ GetPreviousPage() const", asFUNCTION(PagePrevious));
    Register(engine, type, "void EnumerateThreads(array<string>& inout) const", asFUNCTION(PageThreads));
    Register(engine, type, "void EnableBackground(bool)", asFUNCTION(PageEnableBackground));
    Register(engine, type, "Color GetColor() const", asFUNCTION(PageColor));
    Register(engine, type, "void SetColor(const Color& in)", asFUNCTION(PageSetColor));
    Register(engine, type, "string GetBackgroundImage() const", asFUNCTION(PageBackgroundImage));
    // Scripts see two forms of one method, with and without a fade time. Each has a C++ function
    // of its own, so asFUNCTION has no overload to choose between.
    Register(engine, type, "bool SetBackgroundImage(const string& in)", asFUNCTION(PageSetBackgroundImage));
    Register(engine, type, "bool SetBackgroundImage(const string& in, float)",
             asFUNCTION(PageSetBackgroundImageOver));
    Register(engine, type, "bool CanSave() const", asFUNCTION(PageCanSave));
    Register(engine, type, "bool CanLoad() const", asFUNCTION(PageCanLoad));
    Register(engine, type, "string AsString()", asFUNCTION(PageAsString));
    Register(engine, type, "UID GetUID() const", asFUNCTION(PageUID));
}

// Comes after the Page type, which most of the lookups below name in their declarations.
void RegisterChapterBindings(asIScriptEngine* engine) {
    const char* type = "Chapter";
    ASChapterHandle::RegisterType(engine, type);
    Register(engine, type, "string get_name() const", asFUNCTION(ChapterName));
    Register(engine, type, "void EnumeratePages(array<Page@>& inout) const", asFUNCTION(ChapterPages));
    Register(engine, type, "Page@ GetPage(uint) const", asFUNCTION(ChapterPageAt));
    Register(engine, type, "Page@ GetPage(const string& in) const", asFUNCTION(ChapterPageByName));
    Register(engine, type, "uint GetPageOrder(Page@) const", asFUNCTION(ChapterPageOrder));
    Register(engine, type, "uint GetPageCount() const", asFUNCTION(ChapterPageCount));
    Register(engine, type, "Page@ GetPageBefore(const Page@) const", asFUNCTION(ChapterPageBefore));
    Register(engine, type, "Page@ GetPageAfter(const Page@) const", asFUNCTION(ChapterPageAfter));
    Register(engine, type, "string AsString() const", asFUNCTION(ChapterAsString));
}

// Page and Chapter name each other, and AngelScript refuses a declaration with an unknown type.
// Page is registered first, Chapter second, and the one method that leads back is added here, once
// both exist.
void RegisterPageChapterLink(asIScriptEngine* engine) {
    Register(engine, "Page", "Chapter@ GetChapter() const", asFUNCTION(PageChapter));
}

// GetScene names __Scene, so that type has to be registered before this one, as for pages.
void RegisterScreenPageBindings(asIScriptEngine* engine) {
    const char* type = "ScreenPage";
    ASScreenHandle::RegisterType(engine, type);
    Register(engine, type, "string get_name() const", asFUNCTION(ScreenName));
    Register(engine, type, "__Scene@ GetScene()", asFUNCTION(ScreenScene));
    Register(engine, type, "string AsString()", asFUNCTION(ScreenAsString));
    Register(engine, type, "UID GetUID()", asFUNCTION(ScreenUID));
}

// The order of the first three calls is fixed by the types their declarations name. The methods of
// __Novel use Page, Chapter and ScreenPage, so they come last; Variant has to be known from
// elsewhere by then.
void RegisterStoryBindings(asIScriptEngine* engine) {
    RegisterPageBindings(engine);
    RegisterChapterBindings(engine);
    RegisterPageChapterLink(engine);
    RegisterScreenPageBindings(engine);
    const char* type = "__Novel";
    // A reference type without handles: scripts can call its methods but can't store a handle to
    // it or pass one around.
    AS_CHECK(engine->RegisterObjectType(type, 1, asOBJ_REF | asOBJ_NOHANDLE));
    Register(engine, type, "Page@ GetCurrentPage() const", asFUNCTION(NovelCurrentPage));
    Register(engine, type, "Page@ GetNextPage() const", asFUNCTION(NovelNextPage));
    Register(engine, type, "Chapter@ GetNextChapter() const", asFUNCTION(NovelNextChapter));
    Register(engine, type, "Chapter@ GetCurrentChapter() const", asFUNCTION(NovelCurrentChapter));
    Register(engine, type, "Chapter@ GetChapter(uint) const", asFUNCTION(NovelChapterAt));
    Register(engine, type, "Chapter@ GetChapter(const string &in) const", asFUNCTION(NovelChapterByName));
    Register(engine, type, "Page@ GetPage(const string &in) const", asFUNCTION(NovelPageByName));
    Register(engine, type, "Page@ GetPageByUID(UID) const", asFUNCTION(NovelPageByUID));
    Register(engine, type, "void EnumerateChapters(array<Chapter@>& inout) const", asFUNCTION(NovelChapters));
    Register(engine, type, "uint GetChapterCount() const", asFUNCTION(NovelChapterCount));
    Register(engine, type, "bool NextPage()", asFUNCTION(NovelNext));
    Register(engine, type, "bool NextChapter()", asFUNCTION(NovelNextChapterJump));
    Register(engine, type, "void Exit()", asFUNCTION(NovelExit));
    Register(engine, type, "bool PlayThread(const string& in)", asFUNCTION(NovelPlayThread));
    Register(engine, type, "bool ChangePage(Page@)", asFUNCTION(NovelChangePage));
    Register(engine, type, "bool IsWaiting() const", asFUNCTION(NovelIsWaiting));
    Register(engine, type, "bool GoToLabel(const string &in)", asFUNCTION(NovelGotoLabel));
    // Lets scripts read and write a variable with square brackets, as the operator returns a
    // reference to the variable itself and not a copy.
    Register(engine, type, "Variant& opIndex(const string& in) const", asFUNCTION(NovelVariable));
    Register(engine, type, "bool OpenScreen(ScreenPage@)", asFUNCTION(NovelOpenScreen));
    Register(engine, type, "bool OpenScreen(const string& in)", asFUNCTION(NovelOpenScreenByName));
    Register(engine, type, "bool CloseScreen()", asFUNCTION(NovelCloseScreen));
    Register(engine, type, "void EnumerateScreens(array<ScreenPage@>& inout)", asFUNCTION(NovelScreens));
    Register(engine, type, "uint GetScreenCount() const", asFUNCTION(NovelScreenCount));
    Register(engine, type, "bool HasGameState(uint) const", asFUNCTION(NovelHasGameState));
    Register(engine, type, "string GetGameStateThumbnail(uint) const", asFUNCTION(NovelThumbnail));
    // The form without a title passes through NovelSaveTitled, so a change to the checks there
    // applies to both forms.
    Register(engine, type, "bool SaveGameState(uint)", asFUNCTION(NovelSave));
    Register(engine, type, "bool SaveGameState(uint, const string &in)", asFUNCTION(NovelSaveTitled));
    Register(engine, type, "bool LoadGameState(uint)", asFUNCTION(NovelLoad));
}
