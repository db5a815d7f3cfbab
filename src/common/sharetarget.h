#pragma once

// The places a capture's link can be handed to after its upload, numbered as the upload's
// after-action (0 is a plain upload). Editor windows ask for them; the upload carries them out.
enum ShareTarget { ShareFacebook = 1, ShareOdnoklassniki, ShareVK, ShareTwitter, ShareMail };
