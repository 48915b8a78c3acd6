/* exported init */
// GNOME Shell shows nobody outside when it asks whether a window may inhibit
// its shortcuts, nor whether its window switcher took the keyboard. The
// toy's end-to-end tests load this extension into their own headless GNOME
// Shell, and read its lines ("question-watch: ...") in the shell's log to
// answer the question once it is up, and to tell a switcher that could not
// start from one that never saw the chord.
const ModalDialog = imports.ui.modalDialog;
const InhibitShortcutsDialog = imports.ui.inhibitShortcutsDialog;
const SwitcherPopup = imports.ui.switcherPopup;

const say = text => log(`question-watch: ${text}`);

class QuestionWatch {
    enable() {
        this._open = ModalDialog.ModalDialog.prototype.open;
        this._response = InhibitShortcutsDialog.InhibitShortcutsDialog.prototype._emitResponse;
        this._show = SwitcherPopup.SwitcherPopup.prototype.show;
        this._finish = SwitcherPopup.SwitcherPopup.prototype._finish;
        const open = this._open, response = this._response, show = this._show;
        const finish = this._finish;

        ModalDialog.ModalDialog.prototype.open = function (...args) {
            const opened = open.apply(this, args);
            say(opened ? 'a question is up' : 'a question could not take the keyboard');
            return opened;
        };
        InhibitShortcutsDialog.InhibitShortcutsDialog.prototype._emitResponse = function (answer) {
            say(answer === InhibitShortcutsDialog.DialogResponse.ALLOW
                ? 'shortcuts allowed' : 'shortcuts denied');
            return response.call(this, answer);
        };
        SwitcherPopup.SwitcherPopup.prototype.show = function (...args) {
            const shown = show.apply(this, args);
            say(shown ? 'the switcher started' : 'the switcher could not start');
            return shown;
        };
        SwitcherPopup.SwitcherPopup.prototype._finish = function (...args) {
            say('the switcher finished');
            return finish.apply(this, args);
        };
        say('watching');
    }

    disable() {
        ModalDialog.ModalDialog.prototype.open = this._open;
        InhibitShortcutsDialog.InhibitShortcutsDialog.prototype._emitResponse = this._response;
        SwitcherPopup.SwitcherPopup.prototype.show = this._show;
        SwitcherPopup.SwitcherPopup.prototype._finish = this._finish;
    }
}

function init() {
    return new QuestionWatch();
}
