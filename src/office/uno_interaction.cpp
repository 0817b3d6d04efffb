/*
 * Answers the office's questions by selecting one of the choices that come with the request,
 * according to the type of the question.
 */
#include "office/uno_interaction.h"

#include <com/sun/star/document/LockedDocumentRequest.hpp>
#include <com/sun/star/document/OwnLockOnDocumentRequest.hpp>
#include <com/sun/star/task/XInteractionAbort.hpp>
#include <com/sun/star/task/XInteractionApprove.hpp>
#include <com/sun/star/task/XInteractionRequest.hpp>
#include <cppuhelper/implbase1.hxx>

namespace ormi {
namespace {

using css::uno::Reference;
using css::uno::UNO_QUERY;

class NonInteractiveHandler : public cppu::WeakImplHelper1<css::task::XInteractionHandler> {
 public:
  void SAL_CALL handle(const Reference<css::task::XInteractionRequest>& request) override {
    if (!request.is()) return;
    css::document::LockedDocumentRequest locked;
    css::document::OwnLockOnDocumentRequest own_lock;
    const css::uno::Any question = request->getRequest();
    // The two structs serve only to test the type of the question; their contents are not read
    // afterwards.
    bool open_read_only = (question >>= locked) || (question >>= own_lock);
    for (const Reference<css::task::XInteractionContinuation>& choice :
         request->getContinuations()) {
      Reference<css::task::XInteractionApprove> approve(choice, UNO_QUERY);
      Reference<css::task::XInteractionAbort> abort(choice, UNO_QUERY);
      // The first fitting choice is selected and the rest are left alone, so a request gets at
      // most one answer. When no choice fits, the loop ends with nothing selected.
      if ((open_read_only && approve.is()) || (!open_read_only && abort.is())) {
        choice->select();
        return;
      }
    }
  }
};

}  // namespace

Reference<css::task::XInteractionHandler> MakeNonInteractiveHandler() {
  // The object counts its own references: the returned Reference takes the first, and releasing
  // the last one deletes the handler.
  return new NonInteractiveHandler;
}

}  // namespace ormi
