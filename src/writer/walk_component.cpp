// The walk component: a UNO component that the private office loads
// (ormi_walk.so, registered by ormi_walk.rdb beside it), so that the walk's
// work on many paragraphs is done inside the office in one call instead of a
// round trip for every step. ORMI still decides, in document order, what
// each directive does (the conditional blocks, the messages); the component
// does what follows from it in the document.
//
// Service ORMI_WALK_SERVICE (org.ormi.Walk_ with the build's version and
// protocol number, writer/CMakeLists.txt), implementation
// ORMI_WALK_IMPLEMENTATION: the component makes only its own build's, so a
// program of another build finds no service and walks without it. Every
// action but the search runs on the office's main thread (MainThreadWork).
// Interface XJob; execute() takes named values:
//   Action "Search": Document (the text document); Names, Rows, Types,
//     Values, the job's variable table in its order (entries 1..n). Makes
//     the body's text black, finds the body's paragraphs and tables that
//     hold an "&" (BodyElementsWithAmpersand) and keeps them; returns
//     nothing when the search cannot be trusted, else a sequence of three:
//     the paragraphs (XTextRange, null for a table), the tables (null for a
//     paragraph) and the kinds (0 a paragraph without a directive, 1 a
//     directive paragraph, 2 a table).
//   Action "Run": Steps, the steps of walk_steps.h in turn, on the elements
//     found. Returns a sequence of six: the resolved and unresolved counts of
//     its substitutions, the answer of the last step that answers a number
//     (kWalkFalseBlock...: 1 for a directive paragraph met, 0 for the body's
//     end; the others as they say), the index of the first found element not
//     yet gone through in a false block, and the text and the paragraph a
//     false block step met.
//   Action "Header": Document. The header of the page style "Standard" walked
//     as the walk's own does: its text made black, the references of its
//     paragraphs replaced. Returns three numbers: 0 (no such header), 1
//     (walked) or 2 (it holds a table: nothing done, the walk's own visits
//     it), and the resolved and unresolved counts.
//   Action "PlanReplacements": Document. The candidates of the document-wide
//     replacement found and kept; returns the entry that replaces each
//     (PlanReplacements).
//   Action "Replace": From, To: the candidates [From, To) replaced.
#include <uno/environment.h>

#include <atomic>
#include <com/sun/star/awt/AsyncCallback.hpp>
#include <com/sun/star/awt/XCallback.hpp>
#include <com/sun/star/beans/NamedValue.hpp>
#include <com/sun/star/lang/IllegalArgumentException.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/lang/XSingleComponentFactory.hpp>
#include <com/sun/star/task/XJob.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <cppuhelper/factory.hxx>
#include <cppuhelper/implbase1.hxx>
#include <cppuhelper/implbase2.hxx>
#include <cppuhelper/supportsservice.hxx>
#include <exception>
#include <functional>
#include <optional>
#include <osl/conditn.hxx>
#include <rtl/ref.hxx>

#include "job/run_state.h"
#include "office/uno_string.h"
#include "writer/uno_document.h"
#include "writer/uno_search.h"
#include "writer/walk_steps.h"
#include "writer/writer_replace_plan.h"

namespace ormi {
namespace {

using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;

constexpr char kImplementationName[] = ORMI_WALK_IMPLEMENTATION;
constexpr char kServiceName[] = ORMI_WALK_SERVICE;

// Work handed to the office's main thread, which runs it holding the
// office's own lock: the many calls of the work then take that lock without
// waiting for it, and the main thread does not wake for each of them. Run
// once, by the main thread or, when that does not come to it in time, by the
// thread that asked.
class MainThreadWork : public cppu::WeakImplHelper1<css::awt::XCallback> {
 public:
  explicit MainThreadWork(std::function<Any()> work) : work_(std::move(work)) {}

  void SAL_CALL notify(const Any&) override { RunOnce(); }

  // Runs the work where it can and gives its result or throws its exception.
  Any Run(const Reference<css::uno::XComponentContext>& context) {
    try {
      css::awt::AsyncCallback::create(context)->addCallback(this, Any());
      const TimeValue limit = {2, 0};
      done_.wait(&limit);
    } catch (const css::uno::Exception&) {
      // No main thread to ask: the work runs here.
    }
    RunOnce();
    done_.wait();
    if (error_) std::rethrow_exception(error_);
    return result_;
  }

 private:
  void RunOnce() {
    if (taken_.exchange(true)) return;
    try {
      result_ = work_();
    } catch (...) {
      error_ = std::current_exception();
    }
    done_.set();
  }

  std::function<Any()> work_;
  std::atomic<bool> taken_{false};
  osl::Condition done_;
  Any result_;
  std::exception_ptr error_;
};

class Walk : public cppu::WeakImplHelper2<css::task::XJob, css::lang::XServiceInfo> {
 public:
  explicit Walk(const Reference<css::uno::XComponentContext>& context) : context_(context) {}

  Any SAL_CALL execute(const Sequence<css::beans::NamedValue>& arguments) override {
    // A C++ exception of ORMI's own code must not cross into the office's
    // bridge, which knows only UNO exceptions: it would end the office.
    try {
      // The search, the first call of a walk, is made here, on the bridge's
      // thread, as the walk's calls without the component; the other calls
      // come while the walk holds the layout, as the search does too.
      bool search = false;
      for (const css::beans::NamedValue& argument : arguments) {
        rtl::OUString action;
        if (argument.Name == "Action" && (argument.Value >>= action) && action == "Search")
          search = true;
      }
      if (search) return Execute(arguments);
      rtl::Reference<MainThreadWork> work(new MainThreadWork([&] { return Execute(arguments); }));
      return work->Run(context_);
    } catch (const css::uno::Exception&) {
      throw;
    } catch (const std::exception& e) {
      throw css::uno::RuntimeException(rtl::OUString::createFromAscii(e.what()), getXWeak());
    }
  }

  Any Execute(const Sequence<css::beans::NamedValue>& arguments) {
    rtl::OUString action;
    Reference<css::lang::XComponent> document;
    Sequence<rtl::OUString> names, values;
    Sequence<sal_Int32> rows, steps;
    rtl::OUString types;
    sal_Int32 from = 0, to = 0;
    for (const css::beans::NamedValue& argument : arguments) {
      if (argument.Name == "Action") argument.Value >>= action;
      if (argument.Name == "Document") argument.Value >>= document;
      if (argument.Name == "Names") argument.Value >>= names;
      if (argument.Name == "Values") argument.Value >>= values;
      if (argument.Name == "Rows") argument.Value >>= rows;
      if (argument.Name == "Types") argument.Value >>= types;
      if (argument.Name == "Steps") argument.Value >>= steps;
      if (argument.Name == "From") argument.Value >>= from;
      if (argument.Name == "To") argument.Value >>= to;
    }
    if (action == "Search") {
      variables_ = VariableTable();
      variables_.Reserve(names.getLength());
      for (sal_Int32 i = 0; i < names.getLength(); ++i) {
        variables_.Add({FromOUString(names[i]), i < rows.getLength() ? rows[i] : 0,
                        i < types.getLength() ? static_cast<char16_t>(types[i]) : u' ',
                        i < values.getLength() ? FromOUString(values[i]) : std::u16string()});
      }
      return Search(UnoDocument(document));
    }
    if (action == "Run") return Run(steps);
    if (action == "Header") return WalkHeader(UnoDocument(document));
    if (action == "PlanReplacements") {
      replacements_ = FindAllInDocument(UnoDocument(document), kReplacementCandidatePattern);
      std::vector<std::u16string> texts;
      texts.reserve(replacements_.size());
      for (const UnoFoundText& candidate : replacements_) texts.push_back(candidate.text);
      entries_ = PlanReplacements(variables_, texts, [&](std::size_t k) {
        return DirectlyFollows(replacements_[k - 1].range, replacements_[k].range);
      });
      Sequence<sal_Int32> entries(static_cast<sal_Int32>(entries_.size()));
      for (std::size_t k = 0; k < entries_.size(); ++k)
        entries[static_cast<sal_Int32>(k)] = entries_[k];
      return Any(entries);
    }
    if (action == "Replace") {
      const std::size_t end = std::min<std::size_t>(static_cast<std::size_t>(to), entries_.size());
      for (std::size_t k = static_cast<std::size_t>(from); k < end; ++k) {
        if (entries_[k] != 0) ReplaceCandidate(variables_, replacements_[k], entries_[k]);
      }
      return Any();
    }
    throw css::lang::IllegalArgumentException("unknown action", getXWeak(), 0);
  }

  // The body made black, then BodyElementsWithAmpersand().
  Any Search(const UnoDocument& document) {
    elements_.clear();
    identities_.clear();
    rest_.reset();
    document_ = document;
    body_ = document.BodyText();
    body_->SetCharColor(0);
    std::optional<std::vector<UnoTextElement>> found = BodyElementsWithAmpersand(document, *body_);
    if (!found) return Any();
    elements_ = std::move(*found);
    const sal_Int32 count = static_cast<sal_Int32>(elements_.size());
    Sequence<Reference<css::text::XTextRange>> paragraphs(count);
    Sequence<Reference<css::uno::XInterface>> tables(count);
    Sequence<sal_Int16> kinds(count);
    for (std::size_t k = 0; k < elements_.size(); ++k) {
      const UnoTextElement& element = elements_[k];
      identities_.push_back(Identity(element));
      const sal_Int32 i = static_cast<sal_Int32>(k);
      if (element.IsParagraph()) {
        paragraphs[i] = element.Paragraph();
        kinds[i] = IsDirectiveText(element.GetString()) ? 1 : 0;
      } else {
        tables[i] = element.Get();
        kinds[i] = 2;
      }
    }
    Sequence<Any> result(3);
    result[0] <<= paragraphs;
    result[1] <<= tables;
    result[2] <<= kinds;
    return Any(result);
  }

  Any Run(const Sequence<sal_Int32>& steps) {
    RunState run;
    sal_Int32 answer = 0;
    rtl::OUString text;
    Reference<css::text::XTextRange> paragraph;
    for (sal_Int32 i = 0; i + 2 < steps.getLength(); i += 3) {
      const sal_Int32 a = steps[i + 1], b = steps[i + 2];
      switch (steps[i]) {
        case kWalkSubstitute:
          for (sal_Int32 k = a; k < b; ++k) {
            const UnoTextElement& element = Found(k);
            SubstituteParagraph(variables_, run, element, element.GetString());
          }
          break;
        case kWalkDispose:
          DisposeElement(Found(a));
          break;
        case kWalkText:
          text = ToOUString(Found(a).GetString());
          break;
        case kWalkFalseBlockFrom: {
          // As the walk's own: the enumeration is made while the element is
          // still there, and goes on from the element.
          const UnoTextElement& element = Found(a);
          if (element.IsParagraph()) {
            rest_.emplace(body_->EnumerateFrom(element));
            rest_->NextElement();
          } else {
            rest_.emplace(body_->Enumerate());
            while (rest_->HasMoreElements()) {
              const UnoTextElement met = rest_->NextElement();
              if (Identity(met) == identities_[static_cast<std::size_t>(a)]) break;
            }
          }
          next_ = static_cast<std::size_t>(a) + 1;
          if (b != 0) DisposeElement(element);
          answer = GoThroughFalseBlock(text, paragraph);
          break;
        }
        case kWalkFalseBlockGoOn:
          if (a != 0) DisposeElement(Current());
          answer = GoThroughFalseBlock(text, paragraph);
          break;
        case kWalkFalseBlockEnd:
          if (a != 0) DisposeElement(Current());
          answer = rest_ && rest_->HasMoreElements() ? 1 : 0;
          rest_.reset();
          current_.Release();
          break;
        case kWalkBodyTableCount:
          answer = static_cast<sal_Int32>(document_.BodyTables().size());
          break;
        default:
          throw css::lang::IllegalArgumentException("unknown step", getXWeak(), 0);
      }
    }
    Sequence<Any> result(6);
    result[0] <<= static_cast<sal_Int32>(run.ResolvedCount);
    result[1] <<= static_cast<sal_Int32>(run.UnresolvedCount);
    result[2] <<= answer;
    result[3] <<= static_cast<sal_Int32>(next_);
    result[4] <<= text;
    result[5] <<= paragraph;
    return Any(result);
  }

  // The elements of a false block, in turn: each is removed, up to the next
  // directive paragraph (1, its text and the paragraph) or the body's end
  // (0). The found elements gone through are counted in next_.
  sal_Int32 GoThroughFalseBlock(rtl::OUString& text, Reference<css::text::XTextRange>& paragraph) {
    if (!rest_) throw css::lang::IllegalArgumentException("no false block", getXWeak(), 0);
    current_.Release();
    while (rest_->HasMoreElements()) {
      UnoTextElement element = rest_->NextElement();
      if (next_ < identities_.size() && Identity(element) == identities_[next_]) ++next_;
      if (element.IsParagraph()) {
        std::u16string element_text = element.GetString();
        if (IsDirectiveText(element_text)) {
          text = ToOUString(element_text);
          paragraph = element.Paragraph();
          current_ = std::move(element);
          return 1;
        }
      }
      DisposeElement(element);
    }
    return 0;
  }

  // The header of the page style "Standard", as the walk's own WalkHeader.
  Any WalkHeader(const UnoDocument& document) {
    Sequence<sal_Int32> result(3);
    std::optional<UnoText> header;
    try {
      header = document.StandardHeaderText();
    } catch (...) {
      // No header on the standard page style: nothing to walk there.
      result[0] = 0;
      return Any(result);
    }
    for (UnoTextEnumeration elements = header->Enumerate(); elements.HasMoreElements();) {
      if (!elements.NextElement().IsParagraph()) {
        result[0] = 2;
        return Any(result);
      }
    }
    RunState run;
    header->SetCharColor(0);
    for (UnoTextEnumeration elements = header->Enumerate(); elements.HasMoreElements();) {
      const UnoTextElement paragraph = elements.NextElement();
      SubstituteParagraph(variables_, run, paragraph, paragraph.GetString());
    }
    result[0] = 1;
    result[1] = run.ResolvedCount;
    result[2] = run.UnresolvedCount;
    return Any(result);
  }
  rtl::OUString SAL_CALL getImplementationName() override { return kImplementationName; }
  sal_Bool SAL_CALL supportsService(const rtl::OUString& name) override {
    return cppu::supportsService(this, name);
  }
  Sequence<rtl::OUString> SAL_CALL getSupportedServiceNames() override {
    return Sequence<rtl::OUString>(&service_name_, 1);
  }

 private:
  // Reference<XWeak> of this object, for the exceptions it throws.
  Reference<css::uno::XInterface> getXWeak() { return static_cast<cppu::OWeakObject*>(this); }

  // The identity of the element's object: two references are of the same
  // object exactly when their XInterface is the same pointer.
  static css::uno::XInterface* Identity(const UnoTextElement& element) {
    return Reference<css::uno::XInterface>(element.Get(), css::uno::UNO_QUERY).get();
  }
  const UnoTextElement& Found(sal_Int32 k) const {
    if (k < 0 || static_cast<std::size_t>(k) >= elements_.size())
      throw css::lang::IllegalArgumentException("no such element", nullptr, 0);
    return elements_[static_cast<std::size_t>(k)];
  }
  const UnoTextElement& Current() const {
    if (!current_.IsValid()) throw css::lang::IllegalArgumentException("no directive", nullptr, 0);
    return current_;
  }

  const rtl::OUString service_name_ = kServiceName;
  const Reference<css::uno::XComponentContext> context_;
  VariableTable variables_;
  UnoDocument document_;
  std::optional<UnoText> body_;
  // What "Search" found, and each one's identity.
  std::vector<UnoTextElement> elements_;
  std::vector<css::uno::XInterface*> identities_;
  // The false block being gone through: the body's elements from it on, the
  // directive paragraph answered last, and the first found element not yet
  // met.
  std::optional<UnoTextEnumeration> rest_;
  UnoTextElement current_;
  std::size_t next_ = 0;
  // What "PlanReplacements" found, and the entry that replaces each.
  std::vector<UnoFoundText> replacements_;
  std::vector<int> entries_;
};

Reference<css::uno::XInterface> SAL_CALL
CreateWalk(const Reference<css::uno::XComponentContext>& context) {
  return static_cast<cppu::OWeakObject*>(new Walk(context));
}

}  // namespace
}  // namespace ormi

extern "C" SAL_DLLPUBLIC_EXPORT void SAL_CALL
component_getImplementationEnvironment(const char** name, uno_Environment**) {
  *name = "gcc3";
}

extern "C" SAL_DLLPUBLIC_EXPORT void* SAL_CALL component_getFactory(const char* implementation,
                                                                    void*, void*) {
  if (rtl::OUString::createFromAscii(implementation) != ormi::kImplementationName) return nullptr;
  const rtl::OUString service = ormi::kServiceName;
  css::uno::Reference<css::lang::XSingleComponentFactory> factory =
      cppu::createSingleComponentFactory(ormi::CreateWalk, ormi::kImplementationName,
                                         css::uno::Sequence<rtl::OUString>(&service, 1));
  factory->acquire();
  return factory.get();
}
