// The walk component: a UNO component that the private office loads
// (ormi_walk.so, registered by ormi_walk.rdb beside it), so that the walk's
// work on many paragraphs is done inside the office in one call instead of a
// round trip for every step.
//
// Service ORMI_WALK_SERVICE (org.ormi.Walk_ with the build's version and
// protocol number, writer/CMakeLists.txt), implementation
// ORMI_WALK_IMPLEMENTATION: the component makes only its own build's, so a
// program of another build finds no service and walks without it. Interface
// XJob; execute() takes named values:
//   Action "Search": Document (the text document). Finds the body's
//     paragraphs and tables that hold an "&" (BodyElementsWithAmpersand) and
//     keeps them; returns nothing when the search cannot be trusted, else a
//     sequence of three: the paragraphs (XTextRange, null for a table), the
//     tables (null for a paragraph) and the kinds (0 a paragraph without a
//     directive, 1 a directive paragraph, 2 a table).
//   Action "Variables": Names, Rows, Types, Values, the job's variable
//     table in its order (entries 1..n).
//   Action "Substitute": From, To: the references of the kept paragraphs
//     [From, To) are replaced, as the walk's own visit does; returns the
//     resolved and unresolved counts.
#include <uno/environment.h>

#include <com/sun/star/beans/NamedValue.hpp>
#include <com/sun/star/lang/IllegalArgumentException.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/lang/XSingleComponentFactory.hpp>
#include <com/sun/star/task/XJob.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <cppuhelper/factory.hxx>
#include <cppuhelper/implbase2.hxx>
#include <cppuhelper/supportsservice.hxx>
#include <exception>

#include "office/uno_string.h"
#include "writer/uno_paragraph_write.h"
#include "writer/uno_search.h"
#include "writer/writer_substitution.h"

namespace ormi {
namespace {

using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;

constexpr char kImplementationName[] = ORMI_WALK_IMPLEMENTATION;
constexpr char kServiceName[] = ORMI_WALK_SERVICE;

class Walk : public cppu::WeakImplHelper2<css::task::XJob, css::lang::XServiceInfo> {
 public:
  Any SAL_CALL execute(const Sequence<css::beans::NamedValue>& arguments) override {
    // A C++ exception of ORMI's own code must not cross into the office's
    // bridge, which knows only UNO exceptions: it would end the office.
    try {
      return Execute(arguments);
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
    Sequence<sal_Int32> rows;
    rtl::OUString types;
    sal_Int32 from = 0, to = 0;
    for (const css::beans::NamedValue& argument : arguments) {
      if (argument.Name == "Action") argument.Value >>= action;
      if (argument.Name == "Document") argument.Value >>= document;
      if (argument.Name == "Names") argument.Value >>= names;
      if (argument.Name == "Values") argument.Value >>= values;
      if (argument.Name == "Rows") argument.Value >>= rows;
      if (argument.Name == "Types") argument.Value >>= types;
      if (argument.Name == "From") argument.Value >>= from;
      if (argument.Name == "To") argument.Value >>= to;
    }
    if (action == "Variables") {
      variables_ = VariableTable();
      variables_.Reserve(names.getLength());
      for (sal_Int32 i = 0; i < names.getLength(); ++i) {
        variables_.Add({FromOUString(names[i]), i < rows.getLength() ? rows[i] : 0,
                        i < types.getLength() ? static_cast<char16_t>(types[i]) : u' ',
                        i < values.getLength() ? FromOUString(values[i]) : std::u16string()});
      }
      return Any();
    }
    if (action == "Search") {
      elements_.clear();
      UnoDocument office_document(document);
      UnoText body = office_document.BodyText();
      std::optional<std::vector<UnoTextElement>> found =
          BodyElementsWithAmpersand(office_document, body);
      if (!found) return Any();
      elements_ = std::move(*found);
      const sal_Int32 count = static_cast<sal_Int32>(elements_.size());
      Sequence<Reference<css::text::XTextRange>> paragraphs(count);
      Sequence<Reference<css::uno::XInterface>> tables(count);
      Sequence<sal_Int16> kinds(count);
      for (std::size_t k = 0; k < elements_.size(); ++k) {
        const UnoTextElement& element = elements_[k];
        const sal_Int32 i = static_cast<sal_Int32>(k);
        if (element.IsParagraph()) {
          paragraphs[i] = element.Paragraph();
          kinds[i] = element.GetString().compare(0, 2, u"&&") == 0 ? 1 : 0;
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
    if (action == "Substitute") {
      RunState run;
      const std::size_t end = std::min<std::size_t>(static_cast<std::size_t>(to), elements_.size());
      for (std::size_t k = static_cast<std::size_t>(from); k < end; ++k) {
        const UnoTextElement& paragraph = elements_[k];
        std::u16string text = paragraph.GetString();
        const std::u16string original = text;
        std::vector<TextEdit> edits;
        SubstituteInText(variables_, run, text, 0, nullptr, &edits);
        WriteSubstitution(paragraph, original, text, edits);
      }
      Sequence<sal_Int32> counts(2);
      counts[0] = run.ResolvedCount;
      counts[1] = run.UnresolvedCount;
      return Any(counts);
    }
    throw css::lang::IllegalArgumentException("unknown action", getXWeak(), 0);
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

  const rtl::OUString service_name_ = kServiceName;
  VariableTable variables_;
  std::vector<UnoTextElement> elements_;
};

Reference<css::uno::XInterface> SAL_CALL CreateWalk(const Reference<css::uno::XComponentContext>&) {
  return static_cast<cppu::OWeakObject*>(new Walk);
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
