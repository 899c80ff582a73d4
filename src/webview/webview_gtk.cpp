// The GTK 3 + WebKitGTK 4.1 backend of the webview core.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "webview/ui_queue.hpp"
#include "webview/webview.hpp"

namespace {

// GObject's owned pointers, released with g_object_unref.
struct GObjectUnref {
  void operator()(gpointer object) const {
    if (object) g_object_unref(object);
  }
};
// Holds exactly one reference: reset or destruction drops it. It suits the *_new functions, which
// hand back a fresh reference.
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// For strings that GLib allocates, such as the JSON text that jsc_value_to_json returns.
struct GFreeDeleter {
  void operator()(gpointer memory) const { g_free(memory); }
};
using GString_ = std::unique_ptr<char, GFreeDeleter>;

}  // namespace

// Everything the GTK signals reach: each handler gets &b, or a Channel pointing back to it, as its
// data. The Backend must therefore keep one address for the window's whole life, which the
// unique_ptr in Webview gives it.
struct Webview::Backend {
  // Shared with every dispatcher handle, so posting still works after the Webview is gone.
  // window_destroyed and the destructor close it.
  std::shared_ptr<UiQueue> queue = UiQueue::create();
  GObjectPtr<WebKitWebContext> context;
  GObjectPtr<WebKitUserContentManager> content;
  GtkWidget* window = nullptr;  // owned by GTK; null once destroyed
  // The window's child; it is nulled together with window in window_destroyed, and every method
  // checks it before use.
  WebKitWebView* view = nullptr;
  // Each handler lives on the heap, so the pointer handed to WebKit stays valid when the vector
  // grows.
  std::vector<std::unique_ptr<SchemeHandler>> schemes;
  // The data of one script-message signal: the handler, plus the way back to the view for the page
  // URI.
  struct Channel {
    Backend* backend;
    ChannelHandler handler;
  };
  std::vector<std::unique_ptr<Channel>> channels;
  // Empty means every navigation goes on.
  NavigationPolicy policy;
  std::function<void(const std::string&)> committed;
  std::function<void(std::string_view)> process_ended;

  // A null URI reaches the policy as empty text.
  bool allows(const char* uri, NavigationKind kind) const { return !policy || policy(uri ? uri : "", kind); }
};

namespace {

// Runs the scheme handler on the request's path. A thrown std::exception finishes the request with
// G_IO_ERROR_FAILED carrying its message; otherwise the reply's body, status and type become the
// response.
void answer_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  const auto& handler = *static_cast<SchemeHandler*>(data);
  SchemeReply reply;
  try {
    reply = handler(webkit_uri_scheme_request_get_path(request));
  } catch (const std::exception& e) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, e.what());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  // The body moves into the stream and is freed once the response is sent.
  auto* body = new std::vector<std::uint8_t>(std::move(reply.body));
  // The GBytes points at the vector's data without copying it, and deletes the vector when its
  // last reference goes.
  GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                             [](gpointer b) { delete static_cast<std::vector<std::uint8_t>*>(b); }, body);
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
  const auto length = static_cast<gint64>(g_bytes_get_size(bytes));
  // The stream keeps its own reference to the bytes, so the body lives until the stream is done.
  // The length is read before this reference is dropped.
  g_bytes_unref(bytes);
  GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), length));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(reply.status), nullptr);
  // mime is a string_view that need not end in a null byte, so a terminated copy is made for the
  // call.
  webkit_uri_scheme_response_set_content_type(response.get(), std::string(reply.mime).c_str());
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// Serialises the posted value to compact JSON and hands it, with the top frame's current URI, to
// the channel's handler. Messages that arrive after the window is destroyed, and values that
// cannot be serialised, are dropped.
void deliver_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* channel = static_cast<Webview::Backend::Channel*>(data);
  if (!channel->backend->view) return;
  GString_ json(jsc_value_to_json(webkit_javascript_result_get_js_value(result), 0));
  if (!json) return;
  const char* uri = webkit_web_view_get_uri(channel->backend->view);
  channel->handler(json.get(), uri ? uri : "");
}

// Only navigation and new-window decisions are judged here. Returning FALSE leaves a decision to
// WebKit's default, while TRUE after ignore stops the navigation.
gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;
  auto* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  auto kind = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION ? NavigationKind::new_window
                                                                    : NavigationKind::main_frame;
  if (static_cast<Webview::Backend*>(data)->allows(uri, kind)) return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// A window the page opened carries its document's title, as a browser's does.
void follow_title(WebKitWebView* popup) {
  // gtk_widget_get_toplevel returns the widget itself when it has no parent. The GTK_IS_WINDOW
  // check keeps a popup that is not yet in a window from being taken for one.
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(popup));
  const char* title = webkit_web_view_get_title(popup);
  if (GTK_IS_WINDOW(top) && title) gtk_window_set_title(GTK_WINDOW(top), title);
}

void title_changed(WebKitWebView* popup, GParamSpec*, gpointer) { follow_title(popup); }

// Runs on ready-to-show and sizes the window from the page's requested geometry, using 800 or 600
// for any side that is zero or less. For example, a geometry of 400 by 0 gives a window of 400 by
// 600.
void show_popup(WebKitWebView* popup, gpointer) {
  GdkRectangle geometry{0, 0, 0, 0};
  webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(popup), &geometry);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), geometry.width > 0 ? geometry.width : 800,
                              geometry.height > 0 ? geometry.height : 600);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(popup));
  follow_title(popup);
  gtk_widget_show_all(window);
}

// Destroys the popup's own window, or only the view when it never got a window, as when it closes
// before ready-to-show.
void close_popup(WebKitWebView* popup, gpointer) {
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(popup));
  gtk_widget_destroy(GTK_IS_WINDOW(top) ? top : GTK_WIDGET(popup));
}

// A page's window.open: a related view in a window of its own.
GtkWidget* create_popup(WebKitWebView* view, WebKitNavigationAction* action, gpointer data) {
  // The policy is asked first, as a new-window navigation; returning null tells WebKit to open
  // nothing. The popup's signals carry no data, so it is kept apart from the Backend, in a window
  // that show_popup makes.
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (!static_cast<Webview::Backend*>(data)->allows(uri, NavigationKind::new_window)) return nullptr;

  auto* popup = WEBKIT_WEB_VIEW(webkit_web_view_new_with_related_view(view));
  g_signal_connect(popup, "ready-to-show", G_CALLBACK(show_popup), nullptr);
  g_signal_connect(popup, "close", G_CALLBACK(close_popup), nullptr);
  g_signal_connect(popup, "notify::title", G_CALLBACK(title_changed), nullptr);
  return GTK_WIDGET(popup);
}

// Runs once the window is destroyed, whether by the user or by the destructor. The queue is closed
// first so pending tasks are dropped unrun, and the pointers are nulled so the methods become
// no-ops. The main loop is quit only when one is running, since gtk_main_level is 0 if the window
// goes before run().
void window_destroyed(GtkWidget*, gpointer data) {
  auto* backend = static_cast<Webview::Backend*>(data);
  backend->queue->close();
  backend->window = nullptr;
  backend->view = nullptr;
  if (gtk_main_level() > 0) gtk_main_quit();
}

// Only the committed stage reaches the callback; the started, redirected and finished stages are
// ignored.
void load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* backend = static_cast<Webview::Backend*>(data);
  if (event != WEBKIT_LOAD_COMMITTED || !backend->committed) return;
  const char* uri = webkit_web_view_get_uri(view);
  backend->committed(uri ? uri : "");
}

// The words continue a sentence about the web process. A value outside the three listed ones falls
// through the switch to the last line.
std::string_view ending_of(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED:
      return "crashed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      return "exceeded its memory limit";
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
      return "ended on request";
  }
  return "ended for an unknown reason";
}

void web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto* backend = static_cast<Webview::Backend*>(data);
  if (backend->process_ended) backend->process_ended(ending_of(reason));
}

}  // namespace

// The steps come in order because each needs the one before: the data manager, then the context
// built around it, then the content manager, then the view, which takes both as construction
// properties. The settings and the window follow, and the signals come last, once window and view
// exist.
Webview::Webview(const WebviewOptions& options) : backend_(std::make_unique<Backend>()) {
  auto& b = *backend_;
  // When folders are given, storage goes on disk below them; otherwise an ephemeral manager keeps
  // everything in memory.
  GObjectPtr<WebKitWebsiteDataManager> data_manager(
      options.website_data
          ? webkit_website_data_manager_new("base-data-directory", options.website_data->data.c_str(),
                                            "base-cache-directory", options.website_data->cache.c_str(), nullptr)
          : webkit_website_data_manager_new_ephemeral());
  b.context.reset(webkit_web_context_new_with_website_data_manager(data_manager.get()));
  b.content.reset(webkit_user_content_manager_new());
  // The view's reference is floating until gtk_container_add hands it to the window, which then
  // owns it.
  b.view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", b.context.get(), "user-content-manager", b.content.get(), nullptr));

  WebKitSettings* settings = webkit_web_view_get_settings(b.view);
  webkit_settings_set_enable_developer_extras(settings, options.devtools);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, options.console_to_stdout);

  b.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(b.window), options.title.c_str());
  // A window that cannot be resized takes its content's size request.
  gtk_widget_set_size_request(GTK_WIDGET(b.view), options.width, options.height);
  gtk_window_set_default_size(GTK_WINDOW(b.window), options.width, options.height);
  gtk_window_set_resizable(GTK_WINDOW(b.window), options.resizable);
  // Rows are width × 4 bytes apart, for four 8-bit channels with alpha: a 32-pixel-wide icon has
  // 128-byte rows.
  if (options.icon) {
    // Wraps the constant pixels in place; nothing is copied.
    GObjectPtr<GdkPixbuf> pixbuf(gdk_pixbuf_new_from_data(options.icon->rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8,
                                                          options.icon->width, options.icon->height,
                                                          options.icon->width * 4, nullptr, nullptr));
    // The window takes its own reference, so the pixbuf's reference is dropped at the end of the
    // block.
    gtk_window_set_icon(GTK_WINDOW(b.window), pixbuf.get());
  }
  gtk_container_add(GTK_CONTAINER(b.window), GTK_WIDGET(b.view));

  // &b is valid for as long as backend_ lives. The destructor destroys the window while the
  // Backend still exists, so window_destroyed never sees freed data.
  g_signal_connect(b.window, "destroy", G_CALLBACK(window_destroyed), &b);
  g_signal_connect(b.view, "decide-policy", G_CALLBACK(decide_policy), &b);
  g_signal_connect(b.view, "create", G_CALLBACK(create_popup), &b);
  g_signal_connect(b.view, "load-changed", G_CALLBACK(load_changed), &b);
  g_signal_connect(b.view, "web-process-terminated", G_CALLBACK(web_process_terminated), &b);
}

// The queue is closed first, so tasks posted from other threads are dropped. Destroying the window
// then runs window_destroyed. When the user has already closed the window, window is null and
// nothing more happens.
Webview::~Webview() {
  backend_->queue->close();
  if (backend_->window) gtk_widget_destroy(backend_->window);
}

// The handler is stored before registration because WebKit keeps its address. With a null destroy
// function, the vector alone owns the handler.
void Webview::serve_scheme(const std::string& scheme, SchemeHandler handler) {
  auto& b = *backend_;
  b.schemes.push_back(std::make_unique<SchemeHandler>(std::move(handler)));
  webkit_web_context_register_uri_scheme(b.context.get(), scheme.c_str(), answer_scheme_request,
                                         b.schemes.back().get(), nullptr);
  // Module scripts and dynamic imports load only from a secure origin that
  // takes part in CORS.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(b.context.get());
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

// The detailed signal for this channel name is connected before the name is registered, so no
// message arrives without its handler. The Channel's address is the signal's data.
void Webview::bind(const std::string& channel, ChannelHandler handler) {
  auto& b = *backend_;
  b.channels.push_back(std::make_unique<Backend::Channel>(Backend::Channel{&b, std::move(handler)}));
  const std::string signal = "script-message-received::" + channel;
  g_signal_connect(b.content.get(), signal.c_str(), G_CALLBACK(deliver_message), b.channels.back().get());
  webkit_user_content_manager_register_script_message_handler(b.content.get(), channel.c_str());
}

void Webview::add_document_start_script(const std::string& source) {
  // The two nulls are the allow and block lists, so the script goes into every top-frame page.
  WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(backend_->content.get(), script);
  // The content manager keeps its own reference, so this one is dropped.
  webkit_user_script_unref(script);
}

void Webview::set_navigation_policy(NavigationPolicy policy) { backend_->policy = std::move(policy); }

void Webview::on_page_committed(std::function<void(const std::string& uri)> callback) {
  backend_->committed = std::move(callback);
}

void Webview::on_web_process_ended(std::function<void(std::string_view reason)> callback) {
  backend_->process_ended = std::move(callback);
}

// Does nothing once the window is gone. The length is passed explicitly, and with no callback the
// result and any error are discarded.
void Webview::evaluate(const std::string& script) {
  if (!backend_->view) return;
  webkit_web_view_evaluate_javascript(backend_->view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
}

Webview::Dispatcher Webview::dispatcher() const {
  // The lambda holds the queue by shared_ptr, keeping it alive after the Webview; once the queue
  // is closed, posted tasks are dropped.
  return [queue = backend_->queue](std::function<void()> task) { queue->post(std::move(task)); };
}

void Webview::navigate(const std::string& uri) {
  if (backend_->view) webkit_web_view_load_uri(backend_->view, uri.c_str());
}

void Webview::show() {
  if (backend_->window) gtk_widget_show_all(backend_->window);
}

// Returns at once when the window is already gone; otherwise gtk_main runs until window_destroyed
// quits it.
void Webview::run() {
  show();
  if (backend_->window) gtk_main();
}

// Acts like the title bar's close button; destruction, and so window_destroyed, follows from it.
void Webview::close() {
  if (backend_->window) gtk_window_close(GTK_WINDOW(backend_->window));
}

// Empty when there is no view or no page has been loaded yet.
std::string Webview::uri() const {
  const char* uri = backend_->view ? webkit_web_view_get_uri(backend_->view) : nullptr;
  return uri ? uri : "";
}

// Null once the window has been destroyed.
GtkWindow* Webview::window() const { return backend_->window ? GTK_WINDOW(backend_->window) : nullptr; }

WebKitWebView* Webview::view() const { return backend_->view; }
